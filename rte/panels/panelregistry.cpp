// SPDX-License-Identifier: Apache-2.0
#include "rte/panels/panelregistry.h"

#include "rte/panels/formindex.h"

#include <QComboBox>
#include <QLineEdit>

#include <map>
#include <utility>

namespace hue3 {

namespace {
// Keeps the loaded panels in one map keyed by handle and turns the handles and ids a program holds
// into records and widgets. AddPanel takes a record whose window may not exist yet; FindPanel
// builds that window on first need. FindControl, FindControlWidget and LookupError go through
// FindPanel, so each can set off the build, while FindPanelRecord only looks.
std::map<int, std::unique_ptr<PanelRecord>>& Panels() {
    static std::map<int, std::unique_ptr<PanelRecord>> panels;
    return panels;
}
int g_nextHandle = 1;
} // namespace

int AddPanel(std::unique_ptr<PanelRecord> panel) {
    const int handle = g_nextHandle++;
    panel->handle = handle;
    Panels()[handle] = std::move(panel);
    return handle;
}

PanelRecord* FindPanelRecord(int handle) {
    const auto it = Panels().find(handle);
    return it == Panels().end() ? nullptr : it->second.get();
}

PanelRecord* FindPanel(int handle) {
    PanelRecord* panel = FindPanelRecord(handle);
    if (!panel) return nullptr;
    // build is emptied before it runs, so a look-up of the same handle during the build cannot
    // start a second one, and a failed build is not tried again.
    if (!panel->window && panel->build) std::exchange(panel->build, nullptr)(*panel);
    return panel->window ? panel : nullptr;
}

void RemovePanel(int handle) {
    Panels().erase(handle);
}

ControlRecord* FindControl(int panel, int control) {
    PanelRecord* record = FindPanel(panel);
    if (!record) return nullptr;
    // Ids count up from kFirstControlId: id kFirstControlId + 2 is controls[2], and a lower id
    // gives a negative index, refused below.
    const int index = control - kFirstControlId;
    if (index < 0 || index >= static_cast<int>(record->controls.size())) return nullptr;
    ControlRecord& ctrl = record->controls[static_cast<std::size_t>(index)];
    return ctrl.widget ? &ctrl : nullptr;
}

QWidget* FindControlWidget(int panel, int control) {
    ControlRecord* ctrl = FindControl(panel, control);
    return ctrl ? ctrl->widget.data() : nullptr;
}

QWidget* OuterWidget(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget()); combo && combo->lineEdit() == edit)
            return combo;
    return control;
}

int LookupError(int panel) {
    return FindPanel(panel) ? UIE_BAD_CONTROL : UIE_BAD_HANDLE;
}

} // namespace hue3
