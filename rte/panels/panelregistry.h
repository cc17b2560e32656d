// SPDX-License-Identifier: Apache-2.0
// The loaded panels and their controls, addressed by the handles and ids the programs hold.
// Internal to the layer.
#pragma once

#include "rte/panels/userint.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

namespace hue3 {

class ControlEventHub;

struct ControlRecord {
    QPointer<QWidget> widget;
    QString name;
    CtrlCallbackPtr callback = nullptr;
    bool indicator = false;              // VAL_INDICATOR: shows values, takes no user input
    QList<QPointer<QLabel>> buddyLabels; // labels naming this control (shown, hidden, dimmed with it)
};

struct PanelRecord {
    int handle = 0;
    int panelId = 0;
    QString name;
    QString resourceRoot; // ":/..." of the resource file it came from
    QPointer<QWidget> window;
    PanelCallbackPtr callback = nullptr;
    std::vector<ControlRecord> controls; // index = control id - kFirstControlId
    ControlEventHub* events = nullptr;   // child of the window, goes with it
    // Builds the window on first use (a program starts with the windows it shows); taken when called.
    bool (*build)(PanelRecord& panel) = nullptr;
    QString formPath;   // what build reads
    QString formDigest; // of that form: a form built into the program is made without reading it
    int parentPanel = 0;
};

// Takes the record and returns its new handle (> 0).
int AddPanel(std::unique_ptr<PanelRecord> panel);
// The panel with its window, built now when it has not been yet; nullptr without a window.
PanelRecord* FindPanel(int handle);
// The record as it stands, its window perhaps not built yet.
PanelRecord* FindPanelRecord(int handle);
void RemovePanel(int handle);

// nullptr when the panel or control does not exist (or the widget is gone).
ControlRecord* FindControl(int panel, int control);
QWidget* FindControlWidget(int panel, int control);

// The widget that stands for the control on the panel: the control itself, or the combo box that a
// text field was turned into.
QWidget* OuterWidget(QWidget* control);

// Result code for a failed look-up: UIE_BAD_HANDLE or UIE_BAD_CONTROL.
int LookupError(int panel);

} // namespace hue3
