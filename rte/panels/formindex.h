// SPDX-License-Identifier: Apache-2.0
// What a panel form (Designer .ui) declares to the programs: its panel constant, its panel id, its
// controls in document order and the callbacks they name. Shared by the form header generator and the
// panel loader, so the ids written into the headers and the ids resolved at run time always agree.
// Qt Core only.
#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

namespace hue3 {

// Control ids start at 2, in document order of the form's controls.
constexpr int kFirstControlId = 2;

struct FormIndex {
    QString panelName; // objectName of the top-level widget, e.g. PANEL
    int panelId = -1;  // int property "panelId" of the top-level widget
    bool hasPanelId = false;
    QStringList controls;  // objectNames of the controls, in document order
    QStringList callbacks; // the "callback" each control names (empty for none), same order
    QString panelCallback; // the "callback" of the top-level widget
    QString error;         // empty when the form could be read

    bool ok() const { return error.isEmpty(); }
    int controlId(int index) const { return index + kFirstControlId; }
    // Id of the control with this objectName, or -1.
    int controlIdOf(const QString& name) const;
};

// A control is every <widget> below the top-level one whose objectName starts with an upper-case
// letter; lower-case names are layout helpers and pages that the programs never address.
bool IsControlName(const QString& objectName);

FormIndex ReadFormIndex(QIODevice& device);
FormIndex ReadFormIndex(const QString& path);

// Constant written for a control: <PANEL>_<CONTROL>; a name that already starts with "<PANEL>_" is
// used as it stands, so PANEL_GRAPH stays PANEL_GRAPH instead of becoming PANEL_PANEL_GRAPH.
QString ControlConstantName(const QString& panelName, const QString& controlName);

} // namespace hue3
