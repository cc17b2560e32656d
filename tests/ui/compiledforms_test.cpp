// SPDX-License-Identifier: Apache-2.0
// The programs make their panels' windows from the code the build wrote for each form; the window is
// the one Qt's form loader reads from the same form: the same widgets of the same classes, names,
// properties, items and places, drawn alike.
#include "rte/panels/compiledforms.h"
#include "rte/panels/formwindow.h"
#include "rte/panels/uirresource.h"
#include "tests/support/qtapp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

QString ItemText(const QTableWidgetItem* item) {
    if (!item) return "-";
    return QString("%1|%2|%3|%4|%5")
        .arg(item->text())
        .arg(int(item->flags()))
        .arg(item->textAlignment())
        .arg(item->background().color().name())
        .arg(item->foreground().color().name());
}

// One line a widget, in the order of the tree: what the programs and the look depend on.
QStringList Describe(const QWidget* window) {
    QStringList lines;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        QString line = QString("%1 %2 %3 hidden=%4 enabled=%5 font=%6 sheet=%7")
                           .arg(w->metaObject()->className(), w->objectName())
                           .arg(w->parentWidget() ? w->parentWidget()->objectName() : QString())
                           .arg(w->isHidden())
                           .arg(w->isEnabled())
                           .arg(w->font().toString(), w->styleSheet());
        QList<QByteArray> names =
            w->dynamicPropertyNames(); // by name: the order they were set in is no matter
        std::sort(names.begin(), names.end());
        for (const QByteArray& name : names)
            line += " " + QString::fromLatin1(name) + "=" + w->property(name).toString();
        if (auto* label = qobject_cast<const QLabel*>(w))
            line += " text=" + label->text() +
                    " buddy=" + (label->buddy() ? label->buddy()->objectName() : QString()) +
                    QString(" align=%1").arg(int(label->alignment()));
        if (auto* button = qobject_cast<const QAbstractButton*>(w))
            line += " text=" + button->text() + " key=" + button->shortcut().toString() +
                    QString(" checked=%1").arg(button->isChecked());
        if (auto* box = qobject_cast<const QGroupBox*>(w)) line += " title=" + box->title();
        if (auto* edit = qobject_cast<const QLineEdit*>(w)) line += " text=" + edit->text();
        if (auto* combo = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                line += " item=" + combo->itemText(i);
            line += QString(" current=%1").arg(combo->currentIndex());
        }
        if (auto* table = qobject_cast<const QTableWidget*>(w)) {
            line += QString(" %1x%2").arg(table->rowCount()).arg(table->columnCount());
            for (int c = 0; c < table->columnCount(); ++c)
                line += " h=" + ItemText(table->horizontalHeaderItem(c));
            for (int r = 0; r < table->rowCount(); ++r) {
                line += " v=" + ItemText(table->verticalHeaderItem(r));
                for (int c = 0; c < table->columnCount(); ++c)
                    line += " " + ItemText(table->item(r, c));
            }
        }
        lines.append(line);
    }
    return lines;
}

void ExpectSameWindows(const QString& resource) {
    QString root, error;
    ASSERT_TRUE(hue3::OpenUirResource(resource, root, error)) << error.toStdString();
    const QList<hue3::UirForm>& forms = hue3::UirForms(root);
    ASSERT_FALSE(forms.isEmpty());
    for (const hue3::UirForm& form : forms) {
        SCOPED_TRACE(form.path.toStdString());
        ASSERT_NE(hue3::FindCompiledForm(form.digest), nullptr) << "not built into the program";
        std::unique_ptr<QWidget> compiled(hue3::MakeFormWindow(form.path, form.digest, root, error));
        std::unique_ptr<QWidget> read(hue3::MakeFormWindow(form.path, QString(), root, error));
        ASSERT_TRUE(compiled && read) << error.toStdString();
        EXPECT_EQ(compiled->objectName(), read->objectName());
        EXPECT_EQ(compiled->windowTitle(), read->windowTitle());
        EXPECT_EQ(compiled->size(), read->size());
        EXPECT_EQ(compiled->styleSheet(), read->styleSheet());
        const QStringList a = Describe(compiled.get()), b = Describe(read.get());
        ASSERT_EQ(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i].toStdString(), b[i].toStdString());
        // Laid out and drawn at the form's size: every place and pixel alike.
        const QImage shotA = compiled->grab().toImage(), shotB = read->grab().toImage();
        EXPECT_FALSE(shotA.isNull());
        EXPECT_TRUE(shotA == shotB) << "drawn differently";
        const QList<QWidget*> placedA = compiled->findChildren<QWidget*>(),
                              placedB = read->findChildren<QWidget*>();
        for (qsizetype i = 0; i < placedA.size() && i < placedB.size(); ++i)
            EXPECT_EQ(placedA[i]->geometry(), placedB[i]->geometry())
                << placedA[i]->objectName().toStdString();
    }
}

TEST(CompiledForms, makeTheWindowsTheFormsDescribe) {
    hue3::test::EnsureQtApp();
    for (const char* resource : {"Hue3-Voruv V60.uir", "Hue3CalibV60.uir"}) {
        SCOPED_TRACE(resource);
        ExpectSameWindows(resource);
    }
}

// A resource file whose form is not the one built in (another build's, or edited) is read as it
// stands: its own digest finds no code.
TEST(CompiledForms, aFormOfAnotherTextFindsNoCode) {
    EXPECT_EQ(hue3::FindCompiledForm(QString()), nullptr);
    EXPECT_EQ(hue3::FindCompiledForm(QString(64, QChar('0'))), nullptr);
}

} // namespace
