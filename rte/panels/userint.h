// SPDX-License-Identifier: Apache-2.0
// Panels, controls and their events: the user-interface services the programs call.
//
// A panel is a Designer form inside the program's resource file (a binary Qt resource beside the
// executable). Panels and controls are addressed by integer handles and ids; the ids are the
// constants that the form header generator writes for each program (<PANEL>_<CONTROL>, from the
// objectNames; only widgets whose objectName starts with an upper-case letter are controls).
// A widget's dynamic string property "callback" names its callback; the program registers every
// callback name before loading panels. The top-level widget carries the int property "panelId" and,
// for the panel callback, its own "callback".
//
// Other dynamic properties the layer reads from a form: "indicator" (bool, the control starts in
// VAL_INDICATOR mode), "ringValues" (QComboBox rings, below), "precision" (digits after the point
// when a QLabel or QLineEdit shows a number). A QLabel whose buddy is a control is that control's
// label: ATTR_LABEL_TEXT, ATTR_VISIBLE and ATTR_DIMMED apply to it too. QAbstractButton shortcuts
// (e.g. F9) work from any window of the program while the button is visible and not dimmed.
#pragma once

#include <string>
#include <vector>

// Events delivered to control and panel callbacks.
enum {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,      // button pressed, value entered or stepped, ring item chosen, cell edited
    EVENT_VAL_CHANGED = 2, // on/off controls; for a graph: its cursor dragged by the user; for a table:
                           // the user moved its active cell
    EVENT_LEFT_CLICK = 3,
    EVENT_RIGHT_CLICK = 4,
    EVENT_CLOSE = 5, // panel close box
};

// Results of LoadPanel and friends.
enum {
    UIE_NO_RESOURCE_FILE = -1, // resource file missing or unreadable
    UIE_NO_PANEL = -2,         // no such panel in the resource
    UIE_UNKNOWN_CALLBACK = -3, // a control names a callback that is not registered
    UIE_BAD_HANDLE = -4,
    UIE_BAD_CONTROL = -5,
    UIE_BAD_ATTRIBUTE = -6,
};

// Control attributes for SetCtrlAttribute / GetCtrlAttribute.
enum CtrlAttribute {
    ATTR_DIMMED = 1,        // int 0/1
    ATTR_VISIBLE,           // int 0/1
    ATTR_LABEL_TEXT,        // text: button text, group box title, a graph's title, or the buddy label's text
    ATTR_TEXT_COLOR,        // int 0x00RRGGBB
    ATTR_TEXT_BGCOLOR,      // int 0x00RRGGBB
    ATTR_FRAME_COLOR,       // int 0x00RRGGBB (decorations, frames)
    ATTR_CTRL_MODE,         // VAL_HOT or VAL_INDICATOR
    ATTR_ZPLANE_POSITION,   // 0 = in front, 1 = behind (of overlapping controls)
    ATTR_POINTS_PER_SCREEN, // strip chart; setting it starts a new, empty screen
    ATTR_XNAME,             // graph / strip chart axis names
    ATTR_YNAME,
    ATTR_LEFT,
    ATTR_TOP,
    ATTR_WIDTH,
    ATTR_HEIGHT,
    ATTR_MIN_VALUE, // numeric controls (int)
    ATTR_MAX_VALUE,
    ATTR_LABEL_COLOR,   // int 0x00RRGGBB: text colour of the control's label (its buddy QLabel)
    ATTR_LABEL_BGCOLOR, // int 0x00RRGGBB or VAL_TRANSPARENT: background of the control's label
};

enum { VAL_HOT = 0, VAL_INDICATOR = 1 };

// Colours as 0x00RRGGBB.
enum : int {
    VAL_BLACK = 0x000000,
    VAL_WHITE = 0xFFFFFF,
    VAL_RED = 0xFF0000,
    VAL_GREEN = 0x00FF00,
    VAL_BLUE = 0x0000FF,
    VAL_YELLOW = 0xFFFF00,
    VAL_GRAY = 0x808080,
    VAL_LT_GRAY = 0xCCCCCC,
    VAL_DK_GRAY = 0x404040,
    VAL_TRANSPARENT = 0x1000000,
};

using CtrlCallbackPtr = int (*)(int panel, int control, int event);
using PanelCallbackPtr = int (*)(int panel, int event);

// Callback registry: the program names every callback before loading panels.
void RegisterCtrlCallback(const char* name, CtrlCallbackPtr fn);
void RegisterPanelCallback(const char* name, PanelCallbackPtr fn);
void ClearCallbackRegistry();
// For tools that only look at panels (rendering them to pictures): callback names missing from the
// registry are left unbound instead of failing the load. Off by default.
void AllowUnboundCallbacks(int allow);

// Panels. LoadPanel returns a positive handle or a negative UIE_ code; on failure the reason
// (missing file, missing panel, unknown callback name) is written to stderr.
int LoadPanel(int parentPanel, const char* resourceFile, int panelId);
int DisplayPanel(int panel); // shows it, not modal
int HidePanel(int panel);
int DiscardPanel(int panel);
int SetPanelAttribute(int panel, CtrlAttribute attr, int value);
int SetPanelAttribute(int panel, CtrlAttribute attr, const std::string& value);

// Control values. Writing a value from the program raises no event.
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, const std::string& value);
int SetCtrlVal(int panel, int control, const char* value);
int GetCtrlVal(int panel, int control, int& value);
int GetCtrlVal(int panel, int control, double& value);
int GetCtrlVal(int panel, int control, std::string& value);

int SetCtrlAttribute(int panel, int control, CtrlAttribute attr, int value);
int SetCtrlAttribute(int panel, int control, CtrlAttribute attr, const std::string& value);
int GetCtrlAttribute(int panel, int control, CtrlAttribute attr, int& value);
int GetCtrlAttribute(int panel, int control, CtrlAttribute attr, std::string& value);

// Creates a text control on the panel; returns its control id. A text colour or background of
// VAL_TRANSPARENT leaves that part unpainted.
int NewCtrl(int panel, const std::string& text, int left, int top, const std::string& fontFamily,
            int pointSize, int textColor, int backColor);

// Loads a picture file into a picture control (a QLabel).
int DisplayImageFile(int panel, int control, const std::string& path);

// Rings (combo boxes used as a fixed list): the value of an item is its entry in the widget's
// "ringValues" property (comma-separated integers) or else its index.
int ReplaceListItem(int panel, int control, int index, const std::string& label);
// Makes labels the ring's items with these values; the value chosen stays chosen when the new list
// holds it, else the first item is.
int SetRingItems(int panel, int control, const std::vector<std::string>& labels,
                 const std::vector<int>& values);

// Tables. Rows and columns count from 1, as the panels show them.
int SetTableCellVal(int panel, int control, int column, int row, int value);
int SetTableCellVal(int panel, int control, int column, int row, const std::string& value);
int GetTableCellVal(int panel, int control, int column, int row, int& value);
int SetTableCellVal(int panel, int control, int column, int row, double value);
int GetTableCellVal(int panel, int control, int column, int row, double& value);
int SetTableCellBgColor(int panel, int control, int column, int row, int color);
int GetTableCellBgColor(int panel, int control, int column, int row, int& color);
int SetTableRowLabelColor(int panel, int control, int row, int textColor, int backColor);
int SetTableColumnLabel(int panel, int control, int column, const std::string& text);
int SetActiveTableCell(int panel, int control, int column, int row); // also scrolls it into view
int GetActiveTableCell(int panel, int control, int& column, int& row);
int GetNumTableRows(int panel, int control, int& rows);
int SetNumTableRows(int panel, int control, int rows);
// Calls `changed` once from the event loop after the table's cells or labels changed, whoever
// changed them (the user or the program); a burst of changes in one callback makes one call.
int WatchTableContents(int panel, int control, void (*changed)());
// A column the user cannot edit (its cells still take program writes); editable 1 puts it back.
int SetTableColumnEditable(int panel, int control, int column, int editable);

// Cursor of the whole application (busy indication).
void SetWaitCursor(int on);

// Renders a panel into a PNG file (headless views of the panels). Returns 0 or a negative code.
int SavePanelImage(int panel, const std::string& pngPath);
