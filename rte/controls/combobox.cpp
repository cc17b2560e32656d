// SPDX-License-Identifier: Apache-2.0
// The editable combo box: a text field of the form is placed inside a QComboBox (which takes it as its
// editor), so the control keeps its id, its text value and its commit on Enter; picking an entry
// from the list commits too. The program manages the list; the box never adds entries itself.
#include "rte/controls/combobox.h"

#include "rte/panels/controlevents.h"
#include "rte/panels/controlvalue.h"
#include "rte/panels/panelregistry.h"
#include "rte/panels/userint.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QSignalBlocker>

using namespace hue3;

namespace {

QComboBox* ComboOf(int panel, int control) {
    auto* edit = qobject_cast<QLineEdit*>(FindControlWidget(panel, control));
    return edit ? qobject_cast<QComboBox*>(OuterWidget(edit)) : nullptr;
}

int Failure(int panel, int control) {
    return FindControlWidget(panel, control) ? UIE_BAD_CONTROL : LookupError(panel);
}

} // namespace

int Combo_NewComboBox(int panel, int control) {
    PanelRecord* record = FindPanel(panel);
    if (!record) return UIE_BAD_HANDLE;
    auto* edit = qobject_cast<QLineEdit*>(FindControlWidget(panel, control));
    if (!edit) return UIE_BAD_CONTROL;
    if (ComboOf(panel, control)) return 0; // already one

    QWidget* parent = edit->parentWidget();
    auto* combo = new QComboBox(parent);
    combo->setObjectName(edit->objectName() + "_combo");
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setGeometry(edit->geometry());
    combo->setFont(edit->font());
    combo->setToolTip(edit->toolTip());
    combo->setEnabled(edit->isEnabled());
    const bool visible = !edit->isHidden();
    if (parent && parent->layout()) parent->layout()->replaceWidget(edit, combo);
    const QString text = edit->text();
    combo->setLineEdit(edit);     // the combo box takes the field as its editor
    combo->setCompleter(nullptr); // no completion behind the user's back: what is typed is what commits
    // The field commits a typed text itself; the box's own reaction to it would report a second
    // commit whenever the text matches an entry.
    QObject::disconnect(edit, &QLineEdit::editingFinished, combo, nullptr);
    edit->setText(text);
    edit->setEnabled(true);
    edit->show();
    combo->setVisible(visible);

    // Picking an entry puts it into the field (as a program write would) and commits it.
    QObject::connect(combo, &QComboBox::activated, combo,
                     [panel, control] { DispatchCtrlEvent(panel, control, EVENT_COMMIT); });
    record->events->watch(control, combo);
    return 0;
}

int Combo_DiscardComboBox(int panel, int control) {
    QComboBox* combo = ComboOf(panel, control);
    if (!combo) return Failure(panel, control);
    // The field stays (other calls still address it); only the list goes.
    const QSignalBlocker block(combo);
    const QString text = combo->lineEdit()->text();
    combo->clear();
    combo->lineEdit()->setText(text);
    return 0;
}

int Combo_SetFrameColor(int panel, int control, int color) {
    QComboBox* combo = ComboOf(panel, control);
    if (!combo) return Failure(panel, control);
    combo->setStyleSheet(QString("QComboBox { border: 1px solid %1; }").arg(ColorFromRgb(color).name()));
    return 0;
}

int Combo_SetVisible(int panel, int control, int visible) {
    QComboBox* combo = ComboOf(panel, control);
    if (!combo) return Failure(panel, control);
    combo->setVisible(visible != 0);
    return 0;
}

int Combo_GetItemCount(int panel, int control, int& count) {
    QComboBox* combo = ComboOf(panel, control);
    if (!combo) return Failure(panel, control);
    count = combo->count();
    return 0;
}

int Combo_InsertComboItem(int panel, int control, int index, const std::string& text) {
    QComboBox* combo = ComboOf(panel, control);
    if (!combo) return Failure(panel, control);
    if (index < -1 || index > combo->count()) return UIE_BAD_ATTRIBUTE;
    const QSignalBlocker block(combo);
    // Inserting into the list must not change what the field shows.
    const QString shown = combo->lineEdit()->text();
    combo->insertItem(index < 0 ? combo->count() : index, QString::fromStdString(text));
    combo->lineEdit()->setText(shown);
    return 0;
}

int Combo_DeleteComboItem(int panel, int control, int index, int count) {
    QComboBox* combo = ComboOf(panel, control);
    if (!combo) return Failure(panel, control);
    if (index < 0 || index > combo->count() || count < -1) return UIE_BAD_ATTRIBUTE;
    const int last = count < 0 ? combo->count() : std::min(combo->count(), index + count);
    const QSignalBlocker block(combo);
    const QString shown = combo->lineEdit()->text();
    for (int i = last - 1; i >= index; --i)
        combo->removeItem(i);
    combo->lineEdit()->setText(shown);
    return 0;
}

int Combo_GetIndexFromValue(int panel, int control, const std::string& text, int& index) {
    QComboBox* combo = ComboOf(panel, control);
    if (!combo) return Failure(panel, control);
    index = combo->findText(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return 0;
}

int Combo_GetValueFromIndex(int panel, int control, int index, std::string& text) {
    QComboBox* combo = ComboOf(panel, control);
    if (!combo) return Failure(panel, control);
    if (index < 0 || index >= combo->count()) return UIE_BAD_ATTRIBUTE;
    text = combo->itemText(index).toStdString();
    return 0;
}
