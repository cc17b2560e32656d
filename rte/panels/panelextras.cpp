// SPDX-License-Identifier: Apache-2.0
// Text and picture controls made or filled at run time, ring items, the wait cursor and pictures of
// whole panels.
#include "rte/core/fileutil.h"
#include "rte/panels/controlevents.h"
#include "rte/panels/controlvalue.h"
#include "rte/panels/formindex.h"
#include "rte/panels/panelregistry.h"
#include "rte/panels/userint.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStringList>

#include <algorithm>

using namespace hue3;

namespace {

QWidget* ContentWidget(QWidget* window) {
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}

// A picture given by name: as it stands, then beside the program, then packed in the panel's resource.
QString FindPicture(const PanelRecord& panel, const QString& path) {
    if (QFileInfo(path).isFile()) return path;
    const QString besideProgram = QString::fromStdString(JoinPath(GetProjectDir(), path.toStdString()));
    if (QFileInfo(path).isRelative() && QFileInfo(besideProgram).isFile()) return besideProgram;
    const QString packed = QDir(panel.resourceRoot).filePath(QFileInfo(path).fileName());
    if (QFileInfo(packed).isFile()) return packed;
    return {};
}

// Asking the font list for a family takes a font-config substitution each time (about a fifth of a
// millisecond), and the start-up's texts ask for the same family one after the other; the program
// adds no fonts while it runs, so an answer holds.
bool SystemHasFamily(const QString& family) {
    static QHash<QString, bool> known;
    const auto found = known.constFind(family);
    if (found != known.constEnd()) return *found;
    return *known.insert(family, QFontDatabase::hasFamily(family));
}

} // namespace

int NewCtrl(int panel, const std::string& text, int left, int top, const std::string& fontFamily,
            int pointSize, int textColor, int backColor) {
    PanelRecord* record = FindPanel(panel);
    if (!record) return UIE_BAD_HANDLE;
    QWidget* content = ContentWidget(record->window);
    auto* label = new QLabel(QString::fromStdString(text), content);
    QFont font = label->font();
    // A family the system does not have (the platform's own application font) keeps ours.
    if (!fontFamily.empty() && SystemHasFamily(QString::fromStdString(fontFamily)))
        font.setFamily(QString::fromStdString(fontFamily));
    // Panel coordinates are pixels, and so are text sizes on them: lines placed 15 units apart with
    // a size of 12 must not overlap, whatever the screen resolution.
    if (pointSize > 0) font.setPixelSize(pointSize);
    label->setFont(font);
    QPalette palette = label->palette();
    if (textColor != VAL_TRANSPARENT) palette.setColor(QPalette::WindowText, ColorFromRgb(textColor));
    if (backColor != VAL_TRANSPARENT) {
        palette.setColor(QPalette::Window, ColorFromRgb(backColor));
        label->setAutoFillBackground(true);
    }
    label->setPalette(palette);
    label->move(content->mapFrom(record->window, QPoint(left, top)));
    label->adjustSize();
    label->raise();
    label->show();

    ControlRecord ctrl;
    ctrl.widget = label;
    record->controls.push_back(std::move(ctrl));
    const int id = static_cast<int>(record->controls.size()) - 1 + kFirstControlId;
    record->events->attach(id, label);
    return id;
}

int DisplayImageFile(int panel, int control, const std::string& path) {
    PanelRecord* record = FindPanel(panel);
    if (!record) return UIE_BAD_HANDLE;
    auto* label = qobject_cast<QLabel*>(FindControlWidget(panel, control));
    if (!label) return UIE_BAD_CONTROL;
    const QString file = FindPicture(*record, QString::fromStdString(path));
    QPixmap picture;
    if (file.isEmpty() || !picture.load(file)) return UIE_NO_RESOURCE_FILE;
    label->setPixmap(picture);
    return 0;
}

int ReplaceListItem(int panel, int control, int index, const std::string& label) {
    QWidget* w = FindControlWidget(panel, control);
    if (!w) return LookupError(panel);
    auto* ring = qobject_cast<QComboBox*>(w);
    if (!ring) return UIE_BAD_CONTROL;
    if (index < 0 || index >= ring->count()) return UIE_BAD_ATTRIBUTE;
    const QSignalBlocker block(ring);
    ring->setItemText(index, QString::fromStdString(label));
    return 0;
}

int SetRingItems(int panel, int control, const std::vector<std::string>& labels,
                 const std::vector<int>& values) {
    QWidget* w = FindControlWidget(panel, control);
    if (!w) return LookupError(panel);
    auto* ring = qobject_cast<QComboBox*>(w);
    if (!ring) return UIE_BAD_CONTROL;
    if (labels.size() != values.size()) return UIE_BAD_ATTRIBUTE;
    const int current = RingValueAt(ring, ring->currentIndex());
    QStringList texts;
    QStringList numbers;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        texts.append(QString::fromStdString(labels[k]));
        numbers.append(QString::number(values[k]));
    }
    const QSignalBlocker block(ring);
    ring->clear();
    ring->addItems(texts); // in one go: a long list item by item costs start-up time
    ring->setProperty("ringValues", numbers.join(','));
    ring->setCurrentIndex(std::max(RingIndexOf(ring, current), 0));
    return 0;
}

void SetWaitCursor(int on) {
    static bool shown = false;
    if ((on != 0) == shown || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    shown = on != 0;
    if (shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

int SavePanelImage(int panel, const std::string& pngPath) {
    PanelRecord* record = FindPanel(panel);
    if (!record) return UIE_BAD_HANDLE;
    QWidget* window = record->window;
    // A panel that was never shown has not laid out its frames yet.
    window->ensurePolished();
    if (window->layout()) window->layout()->activate();
    const QPixmap picture = window->grab();
    return picture.save(QString::fromStdString(pngPath), "PNG") ? 0 : UIE_NO_RESOURCE_FILE;
}
