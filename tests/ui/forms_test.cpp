// SPDX-License-Identifier: Apache-2.0
// The panel forms of Hue3-Voruv as the program loads them from its resource file: every control the
// program addresses is there with its callback, kind, range, ring values, label and start state; the
// places that controls share are shared exactly; the main panel holds everything whole at its minimum
// size; the colours the program sets show through the panels' style sheet.
#include "rte/core/fileutil.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "tests/support/qtapp.h"
#include "voruv_uir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Loads seven panels from one resource file and checks them through the same control calls a
// program would use, with Qt used to look at the widgets behind the numbers. The fixture registers
// the callback names, loads the panels and keeps their handles; the tests then turn a panel id and
// a control number into a widget. Registration has to come before loading, and a panel has to be
// shown and laid out before its geometry or pixels are measured. Callbacks from controls end up in
// one shared event list, which the key test reads.
constexpr const char* kResource = "Hue3-Voruv V60.uir";

// Every callback the forms may name. Loading fails on any other name, so a misspelt callback in a
// form cannot slip through.
const char* const kControlCallbacks[] = {
    "CBF_ButtonConnect", "CBF_DispStatus", "CBF_SlidePower", "CBF_EditPmode", "CBF_EditAverage",
    "CBF_Evalmode", "CBF_EditHold", "CBF_EditIntlim", "CBF_EditMaxcolNo", "CBF_EditOutmode",
    "CBF_EditTrigger", "CBF_EditExteach", "CBF_Calcmode", "CBF_EditDynWinLoHi", "CBF_ButtonSend",
    "CBF_ButtonGet", "CBF_SelectRAM", "CBF_SelectEEPROM", "CBF_SelectFILE", "CBF_ParaVisible",
    "CBF_SelectSource", "CBF_EditNo", "CBF_RadioInc", "CBF_ButtonTeachDataTo", "CBF_ButtonResetTable",
    "CBF_ButtonColor", "CBF_ButtonColorGroups", "CBF_ButtonApplyFromAll", "CBF_AutoAdjust", "CBF_ButtonZoom",
    "CBF_GraphData1", "CBF_GraphData2", "CBF_GraphRGB", "CBF_ButtonSaveArray", "CBF_ButtonGetArray",
    "CBF_ButtonSetStartupArray", "CBF_ButtonTeachMeanVal", "CBF_ButtonOpenRecorder", "CBF_ButtonGo",
    "CBF_ButtonStop", "CBF_DispX", "CBF_DispY", "CBF_DispINT", "CBF_DispRGB", "CBF_DispCOL", "CBF_DispGroup",
    "CBF_DispRED", "CBF_DispGREEN", "CBF_DispBLUE", "CBF_DispTemp",
    // separation list and signal quality
    "CBF_SepVisible", "CBF_EditSepMargin", "CBF_SepTable", "CBF_DispQuality",
    // interface panel
    "CBF_EditCommunicationProtocol", "CBF_EditSelectComPort", "CBF_StringIpAdress", "CBF_StringPortNumber",
    "CBF_ButtonTryToConnect", "CBF_ButtonAccept", "CBF_ButtonDiscard", "CBF_ButtonFindSensor",
    "CBF_ButtonCancelSearch",
    // row colour panel
    "CBF_ButtonSetRowColor", "CBF_EditSetColor",
    // mean-value teach panel
    "CBF_ButtonTpCapture", "CBF_ButtonTpUndo", "CBF_ButtonTpResetTable", "CBF_ButtonTpTeachToTable",
    "CBF_ButtonTpClose", "CBF_GridTpValues", "CBF_GridTpMean", "CBF_DispTpCounter", "CBF_DispTpMaxDeltaXY",
    "CBF_DispTpMaxDeltaInt", "CBF_EditTpTeachCtoWith", "CBF_EditTpTeachItoWith", "CBF_EditTpValueCto",
    "CBF_EditTpValueIto", "CBF_EditTpRowNo",
    // group panel
    "CBF_EditGridGroups", "CBF_EditColorGroups", "CBF_ButtonResetGroupTable", "CBF_ButtonGroupPanelClose",
    // recorder and its graph
    "CBF_ButtonCloseRecorder", "CBF_EditSelectDataRec", "CBF_ButtonSelRecFile", "CBF_DispRecFile",
    "CBF_EditInterval", "CBF_EditRecVal", "CBF_DispRecordTime", "CBF_DispRecordedValues", "CBF_DispRemaining",
    "CBF_DispTimeLeft", "CBF_ButtonStartRecord", "CBF_ButtonStopRecord", "CBF_ButtonStartPolling",
    "CBF_ButtonStopPolling", "CBF_ButtonManualRecord", "CBF_ButtonShowGraph", "CBF_EditSignal",
    "CBF_PanelGraphGraph", "CBF_ButtonExportCsv", "CBF_ButtonReplayRecord", "CBF_ButtonCancelReplay"};

// Kept apart from the control callbacks because panel callbacks are registered through another
// function and have another signature: two integers instead of three.
const char* const kPanelCallbacks[] = {"CBF_P",      "CBF_RECP",       "CBF_SRCP",  "CBF_GRAPHP",
                                       "CBF_TEACHP", "CBF_INTERFACEP", "CBF_PGROUP"};

// One callback call as it arrived. The event field takes whatever event code was delivered, not
// just commits, so a test has to compare it with EVENT_COMMIT itself.
struct Commit {
    int panel, control, event;
};
// Global because the callbacks are plain functions that get no pointer to the fixture. It
// therefore outlives a single test and has to be emptied before events are counted.
std::vector<Commit> g_events;

// Registered under every control callback name, so an entry does not tell which name was called;
// the control number is what identifies the source.
int RecordCtrl(int panel, int control, int event) {
    g_events.push_back({panel, control, event});
    return 0;
}
// Panel callbacks only have to exist for the forms to load. Their events are dropped, so they
// cannot disturb the counts taken from g_events.
int RecordPanel(int, int) {
    return 0;
}

// SetUp loads exactly these panels, and the tests that go over all panels use the same list. A
// panel that is missing here has no handle, and asking for it throws.
const int kPanelIds[] = {PANEL, RECP, SRCP, GRAPHP, TEACHP, INTERFACEP, PGROUP};

// GoogleTest makes a new fixture object for each test and runs SetUp again, so every test works
// with handles from its own loading and starts from the form's values, whatever an earlier test
// set or hid.
class FormsTest : public hue3::test::QtAppTest {
protected:
    // The base class runs first, because widgets can only be made once a Qt application exists.
    // Then come the names, then the panels that refer to them. A fatal failure here makes
    // GoogleTest skip the test body, so the tests can rely on all the handles being present.
    void SetUp() override {
        QtAppTest::SetUp();
        for (const char* name : kControlCallbacks)
            RegisterCtrlCallback(name, RecordCtrl);
        for (const char* name : kPanelCallbacks)
            RegisterPanelCallback(name, RecordPanel);
        for (int id : kPanelIds) {
            // The id is the constant that picks a panel in the resource file; the handle is the
            // number given at run time, and all later control calls need the handle. Only a
            // positive result counts as loaded.
            const int handle = loadPanel(kResource, id);
            ASSERT_GT(handle, 0) << "panel " << id;
            handles_[id] = handle;
        }
        // Drops what an earlier test left behind and anything the controls may have reported while
        // loading, so a test sees only the events it causes.
        g_events.clear();
    }

    // Uses at() rather than the index operator: an id that was not loaded throws std::out_of_range
    // instead of quietly adding handle 0 to the map.
    int handle(int panelId) const { return handles_.at(panelId); }
    QWidget* widget(int panelId, int control) const { return ControlWidget(handle(panelId), control); }
    QWidget* window(int panelId) const { return PanelWindow(handle(panelId)); }

    // Leaves the panel displayed with its geometry settled. Qt may put off layout work until
    // events are processed, so the layout is activated and the event queue run before the caller
    // measures or grabs anything.
    void show(int panelId) {
        DisplayPanel(handle(panelId));
        QWidget* w = window(panelId);
        if (w->layout()) w->layout()->activate();
        QCoreApplication::processEvents();
    }
    // Switches controls through the attribute call, the way a program does, and not through
    // QWidget. It does not lay the panel out again; callers activate the layout afterwards. A
    // failed assertion leaves only this helper, so the remaining controls in the list keep their
    // state while the calling test goes on and is reported as failed.
    void setVisible(int panelId, std::initializer_list<int> controls, bool visible) {
        for (int c : controls)
            ASSERT_EQ(SetCtrlAttribute(handle(panelId), c, ATTR_VISIBLE, visible ? 1 : 0), 0) << c;
    }

    // Panel id to run-time handle, filled by SetUp and only read after that.
    std::map<int, int> handles_;
};

// ---------------------------------------------------------------- panels and controls

TEST_F(FormsTest, panelsCarryTheirIdsNamesTitlesAndCallbacks) {
    // The object name is the spelling of the id constant, so a mix-up between a number and its
    // form shows up as PANEL where RECP was expected, for example.
    const struct {
        int id;
        const char* name;
        const char* callback;
    } cases[] = {{PANEL, "PANEL", "CBF_P"},        {RECP, "RECP", "CBF_RECP"},
                 {SRCP, "SRCP", "CBF_SRCP"},       {GRAPHP, "GRAPHP", "CBF_GRAPHP"},
                 {TEACHP, "TEACHP", "CBF_TEACHP"}, {INTERFACEP, "INTERFACEP", "CBF_INTERFACEP"},
                 {PGROUP, "PGROUP", "CBF_PGROUP"}};
    for (const auto& c : cases) {
        QWidget* w = window(c.id);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->objectName(), c.name);
        // The panel id and the callback name travel with the window as properties, read here by
        // name; the handle is not compared because it is only known at run time.
        EXPECT_EQ(w->property("panelId").toInt(), c.id) << c.name;
        EXPECT_EQ(w->property("callback").toString(), c.callback) << c.name;
        EXPECT_FALSE(w->windowTitle().isEmpty()) << c.name;
    }
    EXPECT_EQ(window(PANEL)->windowTitle(), "Hue3-Voruv V6.0");
    // These are lower bounds for the form's own minimum size. The test of the main panel's views
    // resizes the window to that minimum, so this fixes how small the size checked there may be.
    EXPECT_GE(window(PANEL)->minimumWidth(), 1280);
    EXPECT_GE(window(PANEL)->minimumHeight(), 760);
}

TEST_F(FormsTest, controlsHaveTheirKindAndCallback) {
    // The kind is a class name that the widget must be or derive from, so a subclass of QLabel
    // still passes as a QLabel. Panel and control belong together: the number of a control means
    // something only within its own panel.
    const struct {
        int panel, control;
        const char* kind;
        const char* callback; // "" = none
    } cases[] = {
        // header
        {PANEL, PANEL_DECORATION, "QFrame", ""},
        {PANEL, PANEL_LOGO, "QLabel", ""},
        {PANEL, PANEL_STATUS, "QLabel", "CBF_DispStatus"},
        {PANEL, PANEL_BUTTONCONNECT, "QPushButton", "CBF_ButtonConnect"},
        {PANEL, PANEL_DISPCOMPORT, "QLabel", ""},
        {PANEL, PANEL_DISPIPADDRESS, "QLabel", ""},
        // parameters
        {PANEL, PANEL_POWER, "QSlider", "CBF_SlidePower"},
        {PANEL, PANEL_PMODE, "QComboBox", "CBF_EditPmode"},
        {PANEL, PANEL_AVERAGE, "QSpinBox", "CBF_EditAverage"},
        {PANEL, PANEL_EVALMODE, "QComboBox", "CBF_Evalmode"},
        {PANEL, PANEL_HOLD, "QSpinBox", "CBF_EditHold"},
        {PANEL, PANEL_INTLIM, "QSpinBox", "CBF_EditIntlim"},
        {PANEL, PANEL_MAXCOLNO, "QSpinBox", "CBF_EditMaxcolNo"},
        {PANEL, PANEL_OUTMODE, "QComboBox", "CBF_EditOutmode"},
        {PANEL, PANEL_TRIGGER, "QComboBox", "CBF_EditTrigger"},
        {PANEL, PANEL_EXTEACH, "QComboBox", "CBF_EditExteach"},
        {PANEL, PANEL_CALCMODE, "QComboBox", "CBF_Calcmode"},
        {PANEL, PANEL_DYNWINLO, "QSpinBox", "CBF_EditDynWinLoHi"},
        {PANEL, PANEL_DYNWINHI, "QSpinBox", "CBF_EditDynWinLoHi"},
        {PANEL, PANEL_POWERBOX, "QGroupBox", ""},
        {PANEL, PANEL_EVALBOX, "QGroupBox", ""},
        {PANEL, PANEL_OUTPUTBOX, "QGroupBox", ""},
        // transfer
        {PANEL, PANEL_BUTTONSEND, "QPushButton", "CBF_ButtonSend"},
        {PANEL, PANEL_BUTTONGET, "QPushButton", "CBF_ButtonGet"},
        {PANEL, PANEL_RAM, "QPushButton", "CBF_SelectRAM"},
        {PANEL, PANEL_EEPROM, "QPushButton", "CBF_SelectEEPROM"},
        {PANEL, PANEL_FILE, "QPushButton", "CBF_SelectFILE"},
        // views and graphs
        {PANEL, PANEL_PARAVISIBLE, "QPushButton", "CBF_ParaVisible"},
        {PANEL, PANEL_SOURCE, "QComboBox", "CBF_SelectSource"},
        {PANEL, PANEL_GRAPHDATA1, "GraphControl", "CBF_GraphData1"},
        {PANEL, PANEL_GRAPHDATA2, "GraphControl", "CBF_GraphData2"},
        {PANEL, PANEL_GRAPHRGB, "StripChartControl", "CBF_GraphRGB"},
        {PANEL, PANEL_GRAPHINT, "StripChartControl", ""},
        {PANEL, PANEL_BUTTONAPPLYFROMALL, "QPushButton", "CBF_ButtonApplyFromAll"},
        {PANEL, PANEL_BUTTONAUTOADJUST, "QPushButton", "CBF_AutoAdjust"},
        {PANEL, PANEL_BUTTONZOOM, "QPushButton", "CBF_ButtonZoom"},
        // teach table view
        {PANEL, PANEL_TEACHVIEW, "QGroupBox", ""},
        {PANEL, PANEL_TEACHTABLE, "QTableWidget", ""},
        {PANEL, PANEL_SEPVISIBLE, "QPushButton", "CBF_SepVisible"},
        {PANEL, PANEL_SEPVIEW, "QWidget", ""},
        {PANEL, PANEL_SEPMARGIN, "QSpinBox", "CBF_EditSepMargin"},
        {PANEL, PANEL_SEPTABLE, "QTableWidget", "CBF_SepTable"},
        {PANEL, PANEL_QUALCIRCLE, "QLabel", "CBF_DispQuality"},
        {PANEL, PANEL_QUALBAND, "QLabel", "CBF_DispQuality"},
        {PANEL, PANEL_QUALNEAREST, "QLabel", "CBF_DispQuality"},
        {PANEL, PANEL_QUALNOISEXY, "QLabel", "CBF_DispQuality"},
        {PANEL, PANEL_QUALNOISEINT, "QLabel", "CBF_DispQuality"},
        {PANEL, PANEL_NO, "QSpinBox", "CBF_EditNo"},
        {PANEL, PANEL_INC, "QRadioButton", "CBF_RadioInc"},
        {PANEL, PANEL_BUTTONTEACHDATATO, "QPushButton", "CBF_ButtonTeachDataTo"},
        {PANEL, PANEL_BUTTONRESETTABLE, "QPushButton", "CBF_ButtonResetTable"},
        {PANEL, PANEL_BUTTONCOLOR, "QPushButton", "CBF_ButtonColor"},
        {PANEL, PANEL_BUTTONCOLORGROUPS, "QPushButton", "CBF_ButtonColorGroups"},
        {PANEL, PANEL_BUTTONSAVEARRAY, "QPushButton", "CBF_ButtonSaveArray"},
        {PANEL, PANEL_BUTTONGETARRAY, "QPushButton", "CBF_ButtonGetArray"},
        {PANEL, PANEL_BUTTONSETSTARTUPARRAY, "QPushButton", "CBF_ButtonSetStartupArray"},
        {PANEL, PANEL_BUTTONTEACHMEANVAL, "QPushButton", "CBF_ButtonTeachMeanVal"},
        {PANEL, PANEL_BUTTONOPENRECORDER, "QPushButton", "CBF_ButtonOpenRecorder"},
        // live display
        {PANEL, PANEL_BUTTONGO, "QPushButton", "CBF_ButtonGo"},
        {PANEL, PANEL_BUTTONSTOP, "QPushButton", "CBF_ButtonStop"},
        {PANEL, PANEL_DISPX, "QLabel", "CBF_DispX"},
        {PANEL, PANEL_DISPY, "QLabel", "CBF_DispY"},
        {PANEL, PANEL_DISPINT, "QLabel", "CBF_DispINT"},
        {PANEL, PANEL_DISPRED, "QLabel", "CBF_DispRED"},
        {PANEL, PANEL_DISPGREEN, "QLabel", "CBF_DispGREEN"},
        {PANEL, PANEL_DISPBLUE, "QLabel", "CBF_DispBLUE"},
        {PANEL, PANEL_BARRED, "QProgressBar", "CBF_DispRGB"},
        {PANEL, PANEL_BARGREEN, "QProgressBar", "CBF_DispRGB"},
        {PANEL, PANEL_BARBLUE, "QProgressBar", "CBF_DispRGB"},
        {PANEL, PANEL_DISPCOL, "QLabel", "CBF_DispCOL"},
        {PANEL, PANEL_DISPGROUP, "QLabel", "CBF_DispGroup"},
        {PANEL, PANEL_DISPTEMP, "QLabel", "CBF_DispTemp"},
        {PANEL, PANEL_COLORPATCH, "ColorPatch", ""},
        {PANEL, PANEL_OUT0, "LedControl", ""},
        {PANEL, PANEL_OUT1, "LedControl", ""},
        {PANEL, PANEL_OUT2, "LedControl", ""},
        {PANEL, PANEL_OUT3, "LedControl", ""},
        {PANEL, PANEL_OUT4, "LedControl", ""},
        // interface panel
        {INTERFACEP, INTERFACEP_PROTOCOL, "QComboBox", "CBF_EditCommunicationProtocol"},
        {INTERFACEP, INTERFACEP_COMPORT, "QComboBox", "CBF_EditSelectComPort"},
        {INTERFACEP, INTERFACEP_IPADDRESS, "QLineEdit", "CBF_StringIpAdress"},
        {INTERFACEP, INTERFACEP_PORTNUMBER, "QLineEdit", "CBF_StringPortNumber"},
        {INTERFACEP, INTERFACEP_BUTTONTRYTOCONNECT, "QPushButton", "CBF_ButtonTryToConnect"},
        {INTERFACEP, INTERFACEP_BUTTONACCEPT, "QPushButton", "CBF_ButtonAccept"},
        {INTERFACEP, INTERFACEP_BUTTONDISCARD, "QPushButton", "CBF_ButtonDiscard"},
        {INTERFACEP, INTERFACEP_BUTTONFINDSENSOR, "QPushButton", "CBF_ButtonFindSensor"},
        {INTERFACEP, INTERFACEP_BUTTONCANCELSEARCH, "QPushButton", "CBF_ButtonCancelSearch"},
        {INTERFACEP, INTERFACEP_SEARCHPROGRESS, "QLabel", ""},
        {INTERFACEP, INTERFACEP_STATUS, "QLabel", ""},
        // row colour panel
        {SRCP, SRCP_ROW, "QSpinBox", ""},
        {SRCP, SRCP_COLOR, "ColorButton", ""},
        {SRCP, SRCP_BUTTONSETROWCOLOR, "QPushButton", "CBF_ButtonSetRowColor"},
        {SRCP, SRCP_MEASUREDCOLOR, "QRadioButton", "CBF_EditSetColor"},
        // mean-value teach panel
        {TEACHP, TEACHP_BUTTONTPCAPTURE, "QPushButton", "CBF_ButtonTpCapture"},
        {TEACHP, TEACHP_BUTTONTPUNDO, "QPushButton", "CBF_ButtonTpUndo"},
        {TEACHP, TEACHP_BUTTONTPRESETTABLE, "QPushButton", "CBF_ButtonTpResetTable"},
        {TEACHP, TEACHP_BUTTONTPTEACHTOTABLE, "QPushButton", "CBF_ButtonTpTeachToTable"},
        {TEACHP, TEACHP_BUTTONTPCLOSE, "QPushButton", "CBF_ButtonTpClose"},
        {TEACHP, TEACHP_GRIDTPVALUES, "QTableWidget", "CBF_GridTpValues"},
        {TEACHP, TEACHP_GRIDTPMEAN, "QTableWidget", "CBF_GridTpMean"},
        {TEACHP, TEACHP_DISPTPCOUNTER, "QLabel", "CBF_DispTpCounter"},
        {TEACHP, TEACHP_DISPTPMAXDELTAXY, "QLabel", "CBF_DispTpMaxDeltaXY"},
        {TEACHP, TEACHP_DISPTPMAXDELTAINT, "QLabel", "CBF_DispTpMaxDeltaInt"},
        {TEACHP, TEACHP_TPTEACHCTOWITH, "QComboBox", "CBF_EditTpTeachCtoWith"},
        {TEACHP, TEACHP_TPTEACHITOWITH, "QComboBox", "CBF_EditTpTeachItoWith"},
        {TEACHP, TEACHP_TPVALUECTO, "QSpinBox", "CBF_EditTpValueCto"},
        {TEACHP, TEACHP_TPVALUEITO, "QSpinBox", "CBF_EditTpValueIto"},
        {TEACHP, TEACHP_TPROWNO, "QSpinBox", "CBF_EditTpRowNo"},
        // group panel
        {PGROUP, PGROUP_GROUPTABLE, "QTableWidget", "CBF_EditGridGroups"},
        {PGROUP, PGROUP_COLORGROUPS, "QRadioButton", "CBF_EditColorGroups"},
        {PGROUP, PGROUP_BUTTONRESETGROUPTABLE, "QPushButton", "CBF_ButtonResetGroupTable"},
        {PGROUP, PGROUP_BUTTONGROUPPANELCLOSE, "QPushButton", "CBF_ButtonGroupPanelClose"},
        // recorder
        {RECP, RECP_BUTTONCLOSERECORDER, "QPushButton", "CBF_ButtonCloseRecorder"},
        {RECP, RECP_SELECTDATAREC, "QComboBox", "CBF_EditSelectDataRec"},
        {RECP, RECP_BUTTONSELRECFILE, "QPushButton", "CBF_ButtonSelRecFile"},
        {RECP, RECP_DISPRECFILE, "QLabel", "CBF_DispRecFile"},
        {RECP, RECP_EDITINTERVAL, "QSpinBox", "CBF_EditInterval"},
        {RECP, RECP_EDITRECVAL, "QSpinBox", "CBF_EditRecVal"},
        {RECP, RECP_DISPDAYS, "QLabel", "CBF_DispRecordTime"},
        {RECP, RECP_DISPHOURS, "QLabel", "CBF_DispRecordTime"},
        {RECP, RECP_DISPMINUTES, "QLabel", "CBF_DispRecordTime"},
        {RECP, RECP_DISPSECONDS, "QLabel", "CBF_DispRecordTime"},
        {RECP, RECP_DISPRECORDEDVALUES, "QLabel", "CBF_DispRecordedValues"},
        {RECP, RECP_DISPREMAINING, "QLabel", "CBF_DispRemaining"},
        {RECP, RECP_DISPTIMELEFT, "QLabel", "CBF_DispTimeLeft"},
        {RECP, RECP_BUTTONSTARTRECORD, "QPushButton", "CBF_ButtonStartRecord"},
        {RECP, RECP_BUTTONSTOPRECORD, "QPushButton", "CBF_ButtonStopRecord"},
        {RECP, RECP_BUTTONSTARTPOLLING, "QPushButton", "CBF_ButtonStartPolling"},
        {RECP, RECP_BUTTONSTOPPOLLING, "QPushButton", "CBF_ButtonStopPolling"},
        {RECP, RECP_BUTTONMANUALRECORD, "QPushButton", "CBF_ButtonManualRecord"},
        {RECP, RECP_BUTTONSHOWGRAPH, "QPushButton", "CBF_ButtonShowGraph"},
        {RECP, RECP_BUTTONEXPORTCSV, "QPushButton", "CBF_ButtonExportCsv"},
        {RECP, RECP_BUTTONREPLAYRECORD, "QPushButton", "CBF_ButtonReplayRecord"},
        {RECP, RECP_REPLAYPROGRESS, "QLabel", ""},
        {RECP, RECP_BUTTONCANCELREPLAY, "QPushButton", "CBF_ButtonCancelReplay"},
        {RECP, RECP_DISPRED, "QLabel", ""},
        {RECP, RECP_DISPGREEN, "QLabel", ""},
        {RECP, RECP_DISPBLUE, "QLabel", ""},
        {RECP, RECP_BARRED, "QProgressBar", ""},
        {RECP, RECP_BARGREEN, "QProgressBar", ""},
        {RECP, RECP_BARBLUE, "QProgressBar", ""},
        {RECP, RECP_DISPX, "QLabel", ""},
        {RECP, RECP_DISPY, "QLabel", ""},
        {RECP, RECP_DISPINT, "QLabel", ""},
        {RECP, RECP_DISPTEMP, "QLabel", ""},
        // recorder graph
        {GRAPHP, GRAPHP_SIGNAL, "QComboBox", "CBF_EditSignal"},
        {GRAPHP, GRAPHP_GRAPHRED, "GraphControl", "CBF_PanelGraphGraph"},
        {GRAPHP, GRAPHP_GRAPHGREEN, "GraphControl", "CBF_PanelGraphGraph"},
        {GRAPHP, GRAPHP_GRAPHBLUE, "GraphControl", "CBF_PanelGraphGraph"},
        {GRAPHP, GRAPHP_GRAPHX, "GraphControl", "CBF_PanelGraphGraph"},
        {GRAPHP, GRAPHP_GRAPHY, "GraphControl", "CBF_PanelGraphGraph"},
        {GRAPHP, GRAPHP_GRAPHINT, "GraphControl", "CBF_PanelGraphGraph"},
        {GRAPHP, GRAPHP_GRAPHTEMP, "GraphControl", "CBF_PanelGraphGraph"},
        {GRAPHP, GRAPHP_DISPRED, "QLabel", ""},
        {GRAPHP, GRAPHP_DISPGREEN, "QLabel", ""},
        {GRAPHP, GRAPHP_DISPBLUE, "QLabel", ""},
        {GRAPHP, GRAPHP_DISPX, "QLabel", ""},
        {GRAPHP, GRAPHP_DISPY, "QLabel", ""},
        {GRAPHP, GRAPHP_DISPINT, "QLabel", ""},
        {GRAPHP, GRAPHP_DISPTEMP, "QLabel", ""},
    };
    for (const auto& c : cases) {
        QWidget* w = widget(c.panel, c.control);
        // Fatal, because the next checks go through the pointer. The checks after it are not
        // fatal, so one run lists every control with a wrong kind or callback.
        ASSERT_NE(w, nullptr) << "panel " << c.panel << " control " << c.control;
        // A form's label is built as the runtime's own kind of label: a control of the kind named.
        EXPECT_TRUE(w->inherits(c.kind))
            << qPrintable(w->objectName()) << " is a " << w->metaObject()->className();
        // A property that is not there gives an empty string, which equals the empty callback in
        // the table. Controls listed without a callback are thereby checked to have none.
        EXPECT_EQ(w->property("callback").toString(), c.callback) << qPrintable(w->objectName());
    }
}

// Sends each key to the panel window, not to the button, so an event can only come from a shortcut
// that the form gives the button.
TEST_F(FormsTest, commandKeysReachTheirButtons) {
    show(PANEL);
    QWidget* w = window(PANEL);
    // Qt fires window shortcuts only in the active window. Activation happens asynchronously, so
    // the test waits for it; without the wait the first key could be lost.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const struct {
        Qt::Key key;
        int control;
    } cases[] = {{Qt::Key_F9, PANEL_BUTTONSEND},
                 {Qt::Key_F10, PANEL_BUTTONGET},
                 {Qt::Key_F11, PANEL_BUTTONGO},
                 {Qt::Key_F12, PANEL_BUTTONSTOP}};
    for (const auto& c : cases) {
        // Emptied for each key so that the size check counts this key alone. No event means that
        // the key reaches nothing, two mean that it triggers more than one callback.
        g_events.clear();
        QTest::keyClick(w, c.key);
        // Has to be fatal: the lines below read the first element, which does not exist in an
        // empty list.
        ASSERT_EQ(g_events.size(), 1u) << "key " << c.key;
        EXPECT_EQ(g_events[0].control, c.control);
        EXPECT_EQ(g_events[0].event, EVENT_COMMIT);
    }
}

// ---------------------------------------------------------------- values

TEST_F(FormsTest, ringsMapTheirItemsToTheProgramsValues) {
    using Items = std::vector<std::pair<const char*, int>>;
    // The pairs stand in the order of the ring's list, and a value need not equal its position.
    // PANEL_OUTMODE lists BINARY first with value 1 and DIRECT LO second with value 0; its start
    // value 0 therefore means the second item.
    const struct {
        int panel, control;
        Items items;
        int start; // value at start
    } cases[] = {
        {PANEL, PANEL_PMODE, {{"STAT", 0}, {"DYN", 1}}, 0},
        {PANEL, PANEL_EVALMODE, {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}}, 0},
        {PANEL, PANEL_OUTMODE, {{"BINARY", 1}, {"DIRECT LO", 0}, {"DIRECT HI", 2}}, 0},
        {PANEL, PANEL_TRIGGER, {{"CONT", 0}, {"EXT1", 1}, {"EXT2", 2}}, 0},
        {PANEL, PANEL_EXTEACH, {{"OFF", 0}, {"ON", 1}, {"ON 1", 2}, {"ON DYN", 3}}, 0},
        {PANEL, PANEL_CALCMODE, {{"X/Y INT", 0}, {"s/i M", 1}}, 0},
        {PANEL, PANEL_SOURCE, {{"X/Y", 0}, {"R,G,B", 1}, {"INT", 2}}, 0},
        {INTERFACEP, INTERFACEP_PROTOCOL, {{"RS232", 0}, {"TCP/IP", 1}}, 1},
        {TEACHP,
         TEACHP_TPTEACHCTOWITH,
         {{"VALUE CTO", 0}, {"MAX DELTA (X/Y)", 1}, {"MAX DELTA+VALUE CTO", 2}, {"NO CHANGE", 3}},
         0},
        {TEACHP,
         TEACHP_TPTEACHITOWITH,
         {{"VALUE ITO", 0}, {"MAX DELTA INT", 1}, {"MAX DELTA+VALUE ITO", 2}, {"NO CHANGE", 3}},
         0},
        {RECP, RECP_SELECTDATAREC, {{"INTERVAL", 0}, {"MANUAL", 1}}, 0},
        {GRAPHP,
         GRAPHP_SIGNAL,
         {{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}, {"X", 3}, {"Y", 4}, {"INT", 5}, {"TEMP", 6}},
         0},
    };
    for (const auto& c : cases) {
        auto* ring = qobject_cast<QComboBox*>(widget(c.panel, c.control));
        ASSERT_NE(ring, nullptr) << c.control;
        const int h = handle(c.panel);
        // No item in the table has the value -1, so a read that leaves the variable untouched
        // cannot pass for a real value.
        int value = -1;
        ASSERT_EQ(GetCtrlVal(h, c.control, value), 0);
        // Has to be checked before the loop below, which changes the selection.
        EXPECT_EQ(value, c.start) << qPrintable(ring->objectName()) << " at start";
        // Fatal because the loop indexes the expected items by the ring's own count; a ring with
        // an extra item would read past the end of the vector.
        ASSERT_EQ(ring->count(), static_cast<int>(c.items.size())) << qPrintable(ring->objectName());
        for (int i = 0; i < ring->count(); ++i) {
            // Selects by position through Qt and reads back through the control call, which must
            // give the item's value and not its index. For PANEL_OUTMODE index 0 has to read 1,
            // index 1 has to read 0, and index 2 reads 2.
            ring->setCurrentIndex(i);
            EXPECT_EQ(ring->itemText(i), c.items[i].first) << qPrintable(ring->objectName());
            ASSERT_EQ(GetCtrlVal(h, c.control, value), 0);
            EXPECT_EQ(value, c.items[i].second) << qPrintable(ring->objectName()) << " item " << i;
        }
    }
}

// Goes the other way round from the ring test: the value is set through the control call and the
// text Qt shows is compared, then the value is read back.
TEST_F(FormsTest, comPortRingCarriesItsNumbersAndColourChooserAnyColour) {
    // COM1..COM16 stand for 1..16.
    auto* ports = qobject_cast<QComboBox*>(widget(INTERFACEP, INTERFACEP_COMPORT));
    ASSERT_NE(ports, nullptr);
    ASSERT_EQ(ports->count(), 16);
    int value = 0;
    // Values start at 1 while the loop counts from 0: i = 0 sets 1 and must show COM1, i = 15 sets
    // 16 and must show COM16.
    for (int i = 0; i < ports->count(); ++i) {
        ASSERT_EQ(SetCtrlVal(handle(INTERFACEP), INTERFACEP_COMPORT, i + 1), 0);
        EXPECT_EQ(ports->currentText(), QString("COM%1").arg(i + 1));
        ASSERT_EQ(GetCtrlVal(handle(INTERFACEP), INTERFACEP_COMPORT, value), 0);
        EXPECT_EQ(value, i + 1);
    }

    // The row colour chooser starts at the first colour of the start-up cycle and holds any colour.
    ASSERT_EQ(GetCtrlVal(handle(SRCP), SRCP_COLOR, value), 0);
    // Colours are plain 0xRRGGBB numbers, so this is pure red, the same as the first entry of the
    // teach table's start colours. With red and blue exchanged it would read 0x0000FF.
    EXPECT_EQ(value, 0xFF0000);
    // Both ends of the range and one value whose three bytes all differ: 0x123456 would come back
    // as 0x563412 if red and blue were exchanged, which black and white could not show.
    for (int colour : {0x000000, 0x123456, 0xFFFFFF}) {
        ASSERT_EQ(SetCtrlVal(handle(SRCP), SRCP_COLOR, colour), 0);
        ASSERT_EQ(GetCtrlVal(handle(SRCP), SRCP_COLOR, value), 0);
        EXPECT_EQ(value, colour);
    }
}

TEST_F(FormsTest, numericControlsHoldEveryValueAndStartConsistent) {
    // The limits belong together across controls. The table rows are numbered 0 to 30, so the row
    // selectors end at 30, whereas PANEL_MAXCOLNO is a count and goes to 31, at which all 31 rows
    // are in use. The window limits start in order, 3000 below 3500.
    const struct {
        int panel, control, min, max, start;
    } cases[] = {
        {PANEL, PANEL_POWER, 0, 1000, 250},        {PANEL, PANEL_AVERAGE, 0, 32768, 128},
        {PANEL, PANEL_HOLD, 0, 65535, 10},         {PANEL, PANEL_INTLIM, 0, 65535, 50},
        {PANEL, PANEL_MAXCOLNO, 0, 31, 1},         {PANEL, PANEL_DYNWINLO, 0, 65535, 3000},
        {PANEL, PANEL_DYNWINHI, 0, 65535, 3500},   {PANEL, PANEL_NO, 0, 30, 0},
        {PANEL, PANEL_BARRED, 0, 4095, 0},         {PANEL, PANEL_BARGREEN, 0, 4095, 0},
        {PANEL, PANEL_BARBLUE, 0, 4095, 0},        {SRCP, SRCP_ROW, 0, 30, 0},
        {TEACHP, TEACHP_TPVALUECTO, 0, 4095, 100}, {TEACHP, TEACHP_TPVALUEITO, 0, 4095, 100},
        {TEACHP, TEACHP_TPROWNO, 0, 30, 0},        {RECP, RECP_EDITINTERVAL, 1, 65535, 1},
        {RECP, RECP_EDITRECVAL, 1, 65535, 10},     {RECP, RECP_BARRED, 0, 4095, 0},
    };
    for (const auto& c : cases) {
        const int h = handle(c.panel);
        // -1 lies outside every minimum, maximum and start value in the table, so a variable that
        // was not written is noticed.
        int min = -1, max = -1, value = -1;
        // The limits are read through the attribute call, the same for sliders, spin boxes and
        // progress bars, so the test needs no cast to the widget class.
        ASSERT_EQ(GetCtrlAttribute(h, c.control, ATTR_MIN_VALUE, min), 0) << c.panel << "/" << c.control;
        ASSERT_EQ(GetCtrlAttribute(h, c.control, ATTR_MAX_VALUE, max), 0);
        ASSERT_EQ(GetCtrlVal(h, c.control, value), 0);
        const std::string name = widget(c.panel, c.control)->objectName().toStdString();
        EXPECT_EQ(min, c.min) << name;
        EXPECT_EQ(max, c.max) << name;
        EXPECT_EQ(value, c.start) << name;
    }
}

TEST_F(FormsTest, switchesAndTextsStartAsTheFirstConnectionNeeds) {
    // Of the three memory targets exactly one starts on, PANEL_RAM. The port ring starts at value
    // 1, which stands for COM1, although the start protocol is TCP/IP and the ring is hidden.
    const struct {
        int panel, control, start;
    } numbers[] = {{PANEL, PANEL_PARAVISIBLE, 1},   {PANEL, PANEL_RAM, 1},
                   {PANEL, PANEL_EEPROM, 0},        {PANEL, PANEL_FILE, 0},
                   {PANEL, PANEL_INC, 1},           {SRCP, SRCP_MEASUREDCOLOR, 1},
                   {PGROUP, PGROUP_COLORGROUPS, 0}, {INTERFACEP, INTERFACEP_COMPORT, 1}};
    for (const auto& c : numbers) {
        int value = -1;
        ASSERT_EQ(GetCtrlVal(handle(c.panel), c.control, value), 0);
        EXPECT_EQ(value, c.start) << widget(c.panel, c.control)->objectName().toStdString();
    }
    // The header displays have to agree with the interface panel from the start: the same address
    // in both, and the text 1 in PANEL_DISPCOMPORT for the port ring's value 1.
    const struct {
        int panel, control;
        const char* start;
    } texts[] = {{INTERFACEP, INTERFACEP_IPADDRESS, "127.0.0.1"},
                 {INTERFACEP, INTERFACEP_PORTNUMBER, "10001"},
                 {PANEL, PANEL_DISPIPADDRESS, "127.0.0.1"},
                 {PANEL, PANEL_DISPCOMPORT, "1"}};
    for (const auto& c : texts) {
        // The string version of the read is used here, so the port number is compared as the text
        // in the edit field and not as a number.
        std::string value;
        ASSERT_EQ(GetCtrlVal(handle(c.panel), c.control, value), 0);
        EXPECT_EQ(value, c.start) << widget(c.panel, c.control)->objectName().toStdString();
    }
    // The address history keeps 99 characters of an address; the program buffer holds 255.
    auto* address = widget(INTERFACEP, INTERFACEP_IPADDRESS);
    // The form has to set this limit itself: Qt's default maximum length for a line edit is 32767,
    // which would fail here and in the next check.
    EXPECT_LE(address->property("maxLength").toInt(), 255);
    EXPECT_LE(widget(INTERFACEP, INTERFACEP_PORTNUMBER)->property("maxLength").toInt(), 31);
}

// ---------------------------------------------------------------- tables

TEST_F(FormsTest, teachAndGroupTablesStartWithTheirDefaultRowsAndRowStates) {
    // Fifteen colours for 31 rows, so the cycle starts again twice: rows 15 and 30 on the
    // zero-based numbering are red like row 0.
    const int startColours[] = {0xFF0000, 0x80FF00, 0x0000FF, 0x000000, 0xFF80C0,
                                0xFFFF00, 0x808000, 0x800080, 0x80FFFF, 0xFF0080,
                                0x400080, 0xFF00FF, 0x008000, 0x408080, 0x800000};
    // The row states are derived from the value the form really starts with, not from a constant,
    // so the tables and the spin box are checked against each other.
    int maxcolno = -1;
    ASSERT_EQ(GetCtrlVal(handle(PANEL), PANEL_MAXCOLNO, maxcolno), 0);

    auto* teach = qobject_cast<QTableWidget*>(widget(PANEL, PANEL_TEACHTABLE));
    auto* groups = qobject_cast<QTableWidget*>(widget(PGROUP, PGROUP_GROUPTABLE));
    ASSERT_NE(teach, nullptr);
    ASSERT_NE(groups, nullptr);
    // Fatal, as are the three size checks after it: the loops below index headers and cells by
    // fixed numbers and would get null items from a smaller table.
    ASSERT_EQ(teach->rowCount(), 31);
    ASSERT_EQ(teach->columnCount(), 6);
    ASSERT_EQ(groups->rowCount(), 31);
    ASSERT_EQ(groups->columnCount(), 1);
    const char* columns[] = {"X", "Y", "CTO", "INT", "ITO"};
    // Covers the five numeric columns. The sixth column holds the colour cell; its heading is not
    // compared.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(teach->horizontalHeaderItem(c)->text(), columns[c]);

    // Counts the way the table calls do, from 1. Qt's own item calls count from 0, hence the
    // second index in the loop: row 1 carries the header text 0, row 31 the text 30.
    for (int row = 1; row <= 31; ++row) {
        const int teachRow = row - 1; // panel row r is teach row r-1
        for (QTableWidget* table : {teach, groups}) {
            QTableWidgetItem* label = table->verticalHeaderItem(teachRow);
            ASSERT_NE(label, nullptr) << "row " << row;
            EXPECT_EQ(label->text(), QString::number(teachRow));
            // Rows below the count are green, the others red. With the start value 1 only the row
            // labelled 0 is green; with 31 every row would be.
            const int expected = teachRow < maxcolno ? 0x008000 : 0xFF0000;
            // The mask removes the alpha byte that Qt puts on top, so an opaque green of
            // 0xFF008000 compares equal to 0x008000.
            EXPECT_EQ(static_cast<int>(label->background().color().rgb() & 0xFFFFFF), expected)
                << qPrintable(table->objectName()) << " row " << row;
        }
        for (int column = 1; column <= 5; ++column) {
            int value = -1;
            // The table calls take the column before the row, the reverse of Qt's item(row,
            // column). Swapping them would go unnoticed by the compiler, as both are integers.
            ASSERT_EQ(GetTableCellVal(handle(PANEL), PANEL_TEACHTABLE, column, row, value), 0);
            EXPECT_EQ(value, 1) << "cell " << column << "," << row;
        }
        int colour = -1;
        ASSERT_EQ(GetTableCellBgColor(handle(PANEL), PANEL_TEACHTABLE, 6, row, colour), 0);
        // Traced for two rows: row 4 gives index 3, black; row 16 gives 15 % 15 = 0 and so red
        // again.
        EXPECT_EQ(colour, startColours[teachRow % 15]) << "colour cell of row " << row;
        // Column index 5 here is the same cell as column 6 in the call above. The cell carries a
        // colour and no number, so typing into it must be ruled out.
        EXPECT_FALSE(teach->item(teachRow, 5)->flags() & Qt::ItemIsEditable);
        int group = -1;
        ASSERT_EQ(GetTableCellVal(handle(PGROUP), PGROUP_GROUPTABLE, 1, row, group), 0);
        EXPECT_EQ(group, 0);
    }
}

// The two grids must have the same columns in the same order, since the single row of the second
// one stands for the columns of the first.
TEST_F(FormsTest, meanValueTablesHoldOneHundredFramesAndTheirMean) {
    auto* capture = qobject_cast<QTableWidget*>(widget(TEACHP, TEACHP_GRIDTPVALUES));
    auto* mean = qobject_cast<QTableWidget*>(widget(TEACHP, TEACHP_GRIDTPMEAN));
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(mean, nullptr);
    EXPECT_EQ(capture->rowCount(), 100);
    EXPECT_EQ(mean->rowCount(), 1);
    const char* columns[] = {"R", "G", "B", "X", "Y", "INT"};
    for (QTableWidget* table : {capture, mean}) {
        ASSERT_EQ(table->columnCount(), 6);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(table->horizontalHeaderItem(c)->text(), columns[c]) << qPrintable(table->objectName());
    }
    // First, middle and last row of the last column are sampled, which also proves that the
    // counting from 1 reaches the end of the grid at 100.
    for (int row : {1, 50, 100}) {
        int value = -1;
        ASSERT_EQ(GetTableCellVal(handle(TEACHP), TEACHP_GRIDTPVALUES, 6, row, value), 0);
        EXPECT_EQ(value, 0);
    }
    // The mean row is written by the program only.
    int indicator = -1;
    // The indicator mode is a setting of the whole control, so it is asked for once and not for
    // each cell.
    ASSERT_EQ(GetCtrlAttribute(handle(TEACHP), TEACHP_GRIDTPMEAN, ATTR_CTRL_MODE, indicator), 0);
    EXPECT_EQ(indicator, VAL_INDICATOR);
}

// ---------------------------------------------------------------- labels and start state

TEST_F(FormsTest, controlLabelsAreLinkedSoTheProgramCanRenameThem) {
    // The label can live in different places. For most entries it is a separate QLabel whose buddy
    // is the control, while PANEL_TEACHVIEW is a group box with a title; the same attribute has to
    // give the text for both.
    const struct {
        int panel, control;
        const char* label;
    } cases[] = {
        {PANEL, PANEL_DISPX, "X"},
        {PANEL, PANEL_DISPY, "Y"},
        {PANEL, PANEL_DISPINT, "INT"},
        {PANEL, PANEL_DISPRED, "RED"},
        {PANEL, PANEL_DISPGREEN, "GREEN"},
        {PANEL, PANEL_DISPBLUE, "BLUE"},
        {PANEL, PANEL_DISPCOL, "C-No:"},
        {PANEL, PANEL_DISPGROUP, "GROUP"},
        {PANEL, PANEL_DISPTEMP, "TEMP"},
        {PANEL, PANEL_MAXCOLNO, "MAXCOL-No."},
        {PANEL, PANEL_NO, "No.:"},
        {PANEL, PANEL_DYNWINLO, "DYN WIN LO"},
        {PANEL, PANEL_DYNWINHI, "DYN WIN HI"},
        {PANEL, PANEL_SOURCE, "SOURCE"},
        {PANEL, PANEL_DISPCOMPORT, "COM"},
        {PANEL, PANEL_TEACHVIEW, "COLOR TEACH TABLE"},
        {RECP, RECP_DISPX, "X"},
        {RECP, RECP_DISPY, "Y"},
        {RECP, RECP_DISPINT, "INT"},
        {GRAPHP, GRAPHP_DISPX, "X"},
        {GRAPHP, GRAPHP_DISPY, "Y"},
        {GRAPHP, GRAPHP_DISPINT, "INT"},
        {TEACHP, TEACHP_DISPTPMAXDELTAXY, "MAX DELTA X/Y"},
        {TEACHP, TEACHP_DISPTPMAXDELTAINT, "MAX DELTA INT"},
        {TEACHP, TEACHP_TPVALUECTO, "VALUE CTO"},
        {TEACHP, TEACHP_TPVALUEITO, "VALUE ITO"},
        {TEACHP, TEACHP_TPTEACHCTOWITH, "TEACH CTO WITH"},
        {TEACHP, TEACHP_TPTEACHITOWITH, "TEACH ITO WITH"},
        {TEACHP, TEACHP_TPROWNO, "ROW No.:"},
        {INTERFACEP, INTERFACEP_COMPORT, "COM PORT"},
    };
    for (const auto& c : cases) {
        std::string text;
        ASSERT_EQ(GetCtrlAttribute(handle(c.panel), c.control, ATTR_LABEL_TEXT, text), 0);
        EXPECT_EQ(text, c.label) << widget(c.panel, c.control)->objectName().toStdString();
    }
    // Every label that names a control goes with it when the program hides it.
    for (int id : kPanelIds) {
        for (QLabel* label : window(id)->findChildren<QLabel*>()) {
            // Labels without a buddy are plain text that belongs to no control, so they are left
            // out.
            if (!label->buddy()) continue;
            const QString target = label->buddy()->objectName();
            // Controls have object names that start with a capital, like DISPX, while helper
            // widgets start small, like xlabel. The emptiness test comes first because an empty
            // name has no first character to look at.
            EXPECT_TRUE(!target.isEmpty() && target[0].isUpper())
                << qPrintable(label->objectName()) << " names " << qPrintable(target) << ", not a control";
        }
    }
}

TEST_F(FormsTest, panelsStartInTheStateTheProgramExpects) {
    // The starting visibility has to match the starting values of the switches that govern it, for
    // example PANEL_SOURCE at 0 and the protocol at 1. Whoever changes a start value in a form has
    // to change the matching visibility too, and both tables here.
    const struct {
        int panel, control;
        bool visible, dimmed;
    } cases[] = {
        // parameter view shown, teach-table view hidden
        {PANEL, PANEL_POWERBOX, true, false},
        {PANEL, PANEL_EVALBOX, true, false},
        {PANEL, PANEL_OUTPUTBOX, true, false},
        {PANEL, PANEL_TEACHVIEW, false, false},
        // SOURCE 0: colour plane with X, Y, INT; the zoom graph lies closed behind
        {PANEL, PANEL_GRAPHDATA1, true, false},
        {PANEL, PANEL_GRAPHDATA2, true, false},
        {PANEL, PANEL_GRAPHRGB, false, false},
        {PANEL, PANEL_GRAPHINT, false, false},
        {PANEL, PANEL_DISPX, true, false},
        {PANEL, PANEL_DISPRED, false, false},
        {PANEL, PANEL_DISPGREEN, false, false},
        {PANEL, PANEL_DISPBLUE, false, false},
        // EVALMODE 0, colour groups off, measured-colour switch on
        {PANEL, PANEL_DISPCOL, true, false},
        {PANEL, PANEL_OUT0, false, false},
        {PANEL, PANEL_OUT4, false, false},
        {PANEL, PANEL_DISPGROUP, false, false},
        {PANEL, PANEL_COLORPATCH, true, false},
        {SRCP, SRCP_ROW, true, true},
        {SRCP, SRCP_COLOR, true, true},
        {SRCP, SRCP_BUTTONSETROWCOLOR, true, true},
        // protocol TCP/IP
        {PANEL, PANEL_DISPCOMPORT, false, false},
        {PANEL, PANEL_DISPIPADDRESS, true, false},
        {INTERFACEP, INTERFACEP_COMPORT, false, false},
        {INTERFACEP, INTERFACEP_IPADDRESS, true, false},
        {INTERFACEP, INTERFACEP_PORTNUMBER, true, false},
        {INTERFACEP, INTERFACEP_BUTTONACCEPT, true, true},
        // recorder in interval mode; graph panel on its red curve
        {RECP, RECP_BUTTONSTARTRECORD, true, false},
        {RECP, RECP_BUTTONSTARTPOLLING, false, false},
        {RECP, RECP_BUTTONSTOPPOLLING, false, false},
        {RECP, RECP_BUTTONMANUALRECORD, false, false},
        {GRAPHP, GRAPHP_GRAPHRED, true, false},
        {GRAPHP, GRAPHP_GRAPHGREEN, false, false},
        {GRAPHP, GRAPHP_GRAPHTEMP, false, false},
    };
    for (const auto& c : cases) {
        // The test displays no panel, so visible here means the control's own setting, not whether
        // it can be seen on the screen. Dimmed is asked for separately: a control may be visible
        // and dimmed, as in SRCP.
        int visible = -1, dimmed = -1;
        ASSERT_EQ(GetCtrlAttribute(handle(c.panel), c.control, ATTR_VISIBLE, visible), 0);
        ASSERT_EQ(GetCtrlAttribute(handle(c.panel), c.control, ATTR_DIMMED, dimmed), 0);
        const std::string name = widget(c.panel, c.control)->objectName().toStdString();
        EXPECT_EQ(visible, c.visible ? 1 : 0) << name;
        EXPECT_EQ(dimmed, c.dimmed ? 1 : 0) << name;
    }
    // Closed means behind: the zoom graph comes before the tolerance graph among their siblings.
    QWidget* zoom = widget(PANEL, PANEL_GRAPHDATA2);
    QWidget* tolerance = widget(PANEL, PANEL_GRAPHDATA1);
    // Positions in a child list can be compared only under one parent, so this has to hold before
    // the next check means anything.
    ASSERT_EQ(zoom->parentWidget(), tolerance->parentWidget());
    // Qt paints sibling widgets in the order of the child list, later ones on top. A smaller index
    // therefore means further back.
    const auto siblings = zoom->parentWidget()->children();
    EXPECT_LT(siblings.indexOf(zoom), siblings.indexOf(tolerance));
}

// ---------------------------------------------------------------- geometry

TEST_F(FormsTest, sharedPlacesAreSharedExactly) {
    show(PANEL);
    show(GRAPHP);
    // The first control of each group serves as the reference for the others. Members replace one
    // another when the program switches views, so any difference in place would make the display
    // jump.
    const struct {
        int panel;
        std::vector<int> controls;
    } groups[] = {
        {PANEL, {PANEL_GRAPHDATA1, PANEL_GRAPHDATA2, PANEL_GRAPHRGB, PANEL_GRAPHINT}},
        {PANEL, {PANEL_DISPX, PANEL_DISPRED}},
        {PANEL, {PANEL_DISPY, PANEL_DISPGREEN}},
        {PANEL, {PANEL_DISPINT, PANEL_DISPBLUE}},
        {GRAPHP,
         {GRAPHP_GRAPHRED, GRAPHP_GRAPHGREEN, GRAPHP_GRAPHBLUE, GRAPHP_GRAPHX, GRAPHP_GRAPHY, GRAPHP_GRAPHINT,
          GRAPHP_GRAPHTEMP}},
    };
    for (const auto& g : groups) {
        // Show them all at once: a hidden widget is not laid out.
        for (int c : g.controls)
            widget(g.panel, c)->show();
        window(g.panel)->layout()->activate();
        QCoreApplication::processEvents();
        QWidget* first = widget(g.panel, g.controls.front());
        // Mapped into panel coordinates, since a widget's own geometry is relative to its parent
        // and says nothing when parents differ.
        const QRect place(first->mapTo(window(g.panel), QPoint(0, 0)), first->size());
        // Without this a layout that had not run could pass, because empty rectangles at one point
        // are all equal.
        EXPECT_GT(place.width(), 0);
        for (int c : g.controls) {
            QWidget* w = widget(g.panel, c);
            EXPECT_EQ(QRect(w->mapTo(window(g.panel), QPoint(0, 0)), w->size()), place)
                << qPrintable(w->objectName()) << " vs " << qPrintable(first->objectName());
        }
    }
}

// Visible controls and the labels that name them, in panel coordinates.
std::vector<std::pair<QWidget*, QRect>> VisibleItems(QWidget* window, const std::set<QString>& skip) {
    std::vector<std::pair<QWidget*, QRect>> items;
    // Searches the whole tree below the window, so controls inside frames and group boxes are
    // found as well.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        auto* label = qobject_cast<QLabel*>(w);
        // The capital letter marks a control. A label such as xlabel starts small and is let in
        // only through its buddy; other helper widgets are left out.
        const bool control = !name.isEmpty() && name[0].isUpper();
        const bool namingLabel = label && label->buddy();
        // isVisible also asks the ancestors, so a control in a hidden group box does not count,
        // even if its own flag is on. The panel must already be shown, or nothing would be left.
        if (!(control || namingLabel) || skip.count(name) || !w->isVisible()) continue;
        if (qobject_cast<QGroupBox*>(w)) continue; // frames hold controls
        items.emplace_back(w, QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    }
    return items;
}

// Checks one state of a panel: every item lies inside the panel, texts and buttons have enough
// room, and no two items overlap unless they are listed as sharing a place. The panel has to be
// shown and laid out by the caller. The state text goes into each message, because one test may
// check several states in turn.
void ExpectWholeAndApart(QWidget* window, const std::set<QString>& skip,
                         const std::vector<std::set<QString>>& sharing, const std::string& state) {
    const auto items = VisibleItems(window, skip);
    ASSERT_FALSE(items.empty());
    for (const auto& [w, rect] : items) {
        const std::string name = w->objectName().toStdString();
        // Contained means edges included. In a panel 1280 wide, an item 100 wide may start at 1180
        // and end on the last pixel, 1279; starting at 1181 it fails.
        EXPECT_TRUE(window->rect().contains(rect)) << state << ": " << name << " leaves the panel";
        // Texts and buttons are not cut: each gets at least the room its content asks for.
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QComboBox*>(w)) {
            // The hint depends on the current text, so the result holds only for the texts shown
            // at this moment. That is why a caller puts in the longest text first.
            const QSize need = w->minimumSizeHint();
            EXPECT_GE(w->width(), need.width()) << state << ": " << name << " is cut";
            EXPECT_GE(w->height(), need.height()) << state << ": " << name << " is cut";
        }
    }
    // The inner loop starts after the outer index, so each pair is compared once and no item is
    // compared with itself.
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const QString a = items[i].first->objectName(), b = items[j].first->objectName();
            // A pair is excused only if one set contains both names. GRAPHDATA1 with GRAPHDATA2 is
            // excused, GRAPHDATA1 with DISPX is not.
            bool shared = false;
            for (const auto& place : sharing)
                shared = shared || (place.count(a) && place.count(b));
            // Items that merely touch do not intersect: one covering pixels 0 to 9 and the next
            // starting at 10 are accepted.
            if (shared || !items[i].second.intersects(items[j].second)) continue;
            // Does not stop the loop, so every overlapping pair is listed in one run.
            ADD_FAILURE() << state << ": " << a.toStdString() << " overlaps " << b.toStdString();
        }
}

TEST_F(FormsTest, mainPanelShowsEveryStateWholeAtItsMinimumSize) {
    QWidget* w = window(PANEL);
    w->resize(w->minimumSize());
    show(PANEL);
    // Showing the window can change its size, for instance when the layout needs more room. The
    // checks below would then measure a larger panel than intended, so the test stops here.
    ASSERT_EQ(w->size(), w->minimumSize());
    // The branding band lies under the header by design; the graphs share one place.
    const std::set<QString> skip{"DECORATION", "LOGO"};
    // Object names, not control numbers, because the overlap check compares the names of the
    // widgets it finds.
    const std::vector<std::set<QString>> sharing{{"GRAPHDATA1", "GRAPHDATA2", "GRAPHRGB", "GRAPHINT"}};
    // The longest status text: the sensor's 48-character version.
    ASSERT_EQ(SetCtrlVal(handle(PANEL), PANEL_STATUS, "HUE3 COLOR SENSOR  FW 6.0.3  SER 0123456789 2026"), 0);

    ExpectWholeAndApart(w, skip, sharing, "parameter view");

    // Teach-table view, R,G,B chart, EVALMODE 3 lights, colour groups on, RS-232.
    setVisible(PANEL,
               {PANEL_POWERBOX, PANEL_EVALBOX, PANEL_OUTPUTBOX, PANEL_GRAPHDATA1, PANEL_DISPX, PANEL_DISPY,
                PANEL_DISPINT, PANEL_DISPCOL, PANEL_DISPIPADDRESS},
               false);
    // The first group was hidden before this one is shown, as the two views use the same room;
    // both at once would be a state that the test does not mean to check.
    setVisible(PANEL,
               {PANEL_TEACHVIEW, PANEL_GRAPHRGB, PANEL_DISPRED, PANEL_DISPGREEN, PANEL_DISPBLUE, PANEL_OUT0,
                PANEL_OUT1, PANEL_OUT2, PANEL_OUT3, PANEL_OUT4, PANEL_DISPGROUP, PANEL_DISPCOMPORT},
               true);
    // Hiding and showing leaves the old geometry until the layout runs again, so it is forced here
    // before measuring.
    w->layout()->activate();
    QCoreApplication::processEvents();
    ExpectWholeAndApart(w, skip, sharing, "teach-table view");

    // The two charts are in one sharing set, so an overlap between them would not be reported.
    // What this round adds is that the second chart is whole and keeps clear of everything else.
    setVisible(PANEL, {PANEL_GRAPHRGB}, false);
    setVisible(PANEL, {PANEL_GRAPHINT}, true);
    w->layout()->activate();
    QCoreApplication::processEvents();
    ExpectWholeAndApart(w, skip, sharing, "INT chart");
}

TEST_F(FormsTest, dialogsShowEveryControlWholeAtTheirSize) {
    // The main panel is left out, having a test of its own at its minimum size. The dialogs are
    // not resized, so they are checked at the size the form gives them.
    for (int id : {RECP, SRCP, GRAPHP, TEACHP, INTERFACEP, PGROUP}) {
        QWidget* w = window(id);
        show(id);
        // Nothing is skipped and nothing may share a place, so any overlap between two visible
        // items of a dialog is a failure.
        ExpectWholeAndApart(w, {}, {}, w->objectName().toStdString());
    }
    // The other record mode and the other protocol take the same room.
    setVisible(RECP,
               {RECP_EDITINTERVAL, RECP_EDITRECVAL, RECP_DISPDAYS, RECP_DISPHOURS, RECP_DISPMINUTES,
                RECP_DISPSECONDS, RECP_DISPREMAINING, RECP_BUTTONSTARTRECORD, RECP_BUTTONSTOPRECORD},
               false);
    // Shown only after the interval controls were hidden, so that the two sets do not compete for
    // room. The attribute calls change the flags only; the loop below lays both dialogs out again.
    setVisible(RECP, {RECP_BUTTONSTARTPOLLING, RECP_BUTTONSTOPPOLLING, RECP_BUTTONMANUALRECORD}, true);
    setVisible(INTERFACEP, {INTERFACEP_IPADDRESS, INTERFACEP_PORTNUMBER}, false);
    setVisible(INTERFACEP, {INTERFACEP_COMPORT}, true);
    for (int id : {RECP, INTERFACEP}) {
        window(id)->layout()->activate();
        QCoreApplication::processEvents();
        ExpectWholeAndApart(window(id), {}, {}, window(id)->objectName().toStdString() + " other mode");
    }
}

// ---------------------------------------------------------------- look

TEST_F(FormsTest, everyPanelSharesOneStyleSheet) {
    // The main panel's sheet is the reference, and it must not be empty: otherwise seven panels
    // without any style sheet would agree with one another.
    const std::string sheet = window(PANEL)->styleSheet().toStdString();
    EXPECT_FALSE(sheet.empty());
    // Compares inside EXPECT_TRUE, so a failure names the panel instead of printing two whole
    // style sheets.
    for (int id : kPanelIds)
        EXPECT_TRUE(window(id)->styleSheet().toStdString() == sheet)
            << window(id)->objectName().toStdString() << " has a style sheet of its own";
}

// A colour written into the palette (as the layer does for the program) must not be hidden by the
// style sheet; sampled away from the text.
QRgb Sample(QWidget* w, QPoint at) {
    // Renders the widget itself into an image, so other windows on top of it have no influence.
    // The point is in the widget's own coordinates and has to lie inside it.
    return w->grab().toImage().pixel(at);
}

// Same hue and clearly coloured: styles shade buttons, so the exact value is not kept there.
bool LooksLike(QRgb pixel, int rgb) {
    // The stored value is 0xRRGGBB; the alpha byte is added to make a complete QRgb of it.
    const QColor seen(pixel), want(QRgb(0xFF000000u | static_cast<unsigned>(rgb)));
    const int dh = std::abs(seen.hslHue() - want.hslHue());
    // Hue is an angle, so the shorter way round is taken: 355 and 5 differ by 350, and 360 - 350 =
    // 10 is within the limit of 12. For yellow, hue 60, anything from 48 to 72 passes. The
    // saturation test is needed as well, since a nearly grey pixel can have any hue.
    return seen.hslSaturationF() > 0.4 && std::min(dh, 360 - dh) <= 12;
}

TEST_F(FormsTest, coloursThatTheProgramSetsShowThroughTheStyleSheet) {
    // Both panels are shown first because the sample points below depend on the widgets' final
    // heights.
    show(PANEL);
    show(RECP);
    // The start colours of the X and Y displays and of their labels come from the form.
    const struct {
        const char* name;
        int colour;
    } start[] = {{"DISPX", 0xFF0000}, {"DISPY", 0x00FF00}, {"xlabel", 0xE0E0E0}, {"ylabel", 0xE0E0E0}};
    // Looked up by object name and not by control number, since xlabel and ylabel are helper
    // labels without a number of their own.
    for (const auto& s : start) {
        auto* w = window(PANEL)->findChild<QWidget*>(s.name);
        ASSERT_NE(w, nullptr) << s.name;
        // These are plain label backgrounds, so the exact colour is required here, unlike the hue
        // comparison used further down.
        EXPECT_EQ(static_cast<int>(Sample(w, QPoint(4, w->height() / 2)) & 0xFFFFFF), s.colour) << s.name;
    }
    const struct {
        int panel, control;
        CtrlAttribute attr;
        int colour;
    } cases[] = {
        {PANEL, PANEL_DISPX, ATTR_TEXT_BGCOLOR, 0x00FF00},           // s display in the s/i mode
        {PANEL, PANEL_DISPY, ATTR_TEXT_BGCOLOR, 0xFFFF00},           // i display in the s/i mode
        {PANEL, PANEL_DECORATION, ATTR_FRAME_COLOR, 0x0080FF},       // branding band
        {RECP, RECP_BUTTONSTARTRECORD, ATTR_TEXT_BGCOLOR, 0xFF0000}, // recording runs
    };
    // Sets each colour through the attribute call and then looks at the drawn pixel. Reading the
    // attribute back would not do: it could return the right number while the style sheet paints
    // something else.
    for (const auto& c : cases) {
        ASSERT_EQ(SetCtrlAttribute(handle(c.panel), c.control, c.attr, c.colour), 0);
        QWidget* w = widget(c.panel, c.control);
        const QRgb pixel = Sample(w, QPoint(6, w->height() / 2));
        EXPECT_TRUE(LooksLike(pixel, c.colour))
            << w->objectName().toStdString() << " shows " << QColor(pixel).name().toStdString();
    }
}

TEST_F(FormsTest, logoPictureIsBesideTheProgramAndFitsTheBrandingBand) {
    const std::string path = JoinPath(GetProjectDir(), "hue3logo.png");
    const QImage logo(QString::fromStdString(path));
    // QImage reports a missing or unreadable file only by being null, and a null image has size 0,
    // which would pass both size limits below.
    ASSERT_FALSE(logo.isNull()) << path;
    // The title line starts 24 pixels below the logo's top (logo at top 6, title at top 30).
    EXPECT_LE(logo.height(), 24);
    // The picture's own size matters here, independent of the label that shows it.
    EXPECT_LE(logo.width(), 200);
    // The file is given by its bare name here, while the test above used the full path in the
    // project directory; 0 means success.
    EXPECT_EQ(DisplayImageFile(handle(PANEL), PANEL_LOGO, "hue3logo.png"), 0);
    auto* label = qobject_cast<QLabel*>(widget(PANEL, PANEL_LOGO));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->pixmap().isNull());
    // The program places it in panel coordinates; it must stay there.
    ASSERT_EQ(SetCtrlAttribute(handle(PANEL), PANEL_LOGO, ATTR_TOP, 6), 0);
    ASSERT_EQ(SetCtrlAttribute(handle(PANEL), PANEL_LOGO, ATTR_LEFT, 325), 0);
    show(PANEL);
    // Larger than the panel's minimum, so everything managed by a layout is arranged anew. A label
    // that belonged to a layout would be moved by this, away from the position just set.
    window(PANEL)->resize(1400, 900);
    QCoreApplication::processEvents();
    // QPoint takes x first, so the left value 325 comes before the top value 6, the reverse of the
    // order in which they were set.
    EXPECT_EQ(label->mapTo(window(PANEL), QPoint(0, 0)), QPoint(325, 6));
}

} // namespace
