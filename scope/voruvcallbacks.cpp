// SPDX-License-Identifier: Apache-2.0
#include "scope/voruvcallbacks.h"

#include "common/connection.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "common/interfacepanel.h"
#include "rte/eventloop.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/live/colorgroups.h"
#include "scope/live/liveloop.h"
#include "scope/live/livequality.h"
#include "scope/modes/modecallbacks.h"
#include "scope/params/paramtransfer.h"
#include "scope/recorder/recorder.h"
#include "scope/teach/colorarray.h"
#include "scope/teach/meanvalueteach.h"
#include "scope/teach/rowcolors.h"
#include "scope/teach/separationview.h"
#include "scope/teach/teachtable.h"
#include "scope/teach/tolerancebuttons.h"
#include "scope/teach/tolerancegraph.h"
#include "scope/teach/zoomview.h"
#include "scope/voruvstate.h"

#include <utility>

namespace {

// Controls whose only reaction is their help text on a right click: displays, fields read by other
// commands, and the displays and settings of the mean-value panel and the recorder.
struct HelpOnly {
    // The name RegisterHelpOnly registers the entry's function under. It is a plain string, so the
    // compiler does not notice a misspelling.
    const char* callback;
    // An empty string means that the control shows no help at all. It must not be null, because
    // HelpOnlyCallback looks at its first character.
    const char* text;
    // The table entries give two values each, and the initialisation fills in this title for them.
    const char* title = "INFO!";
};
// A new line here is enough to give another control its help text, as both the functions and their
// registration are made from the length of the table. The order of the entries has no meaning. A
// control that gets a reaction of its own needs a function and a line in RegisterVoruvCallbacks in
// place of its entry here.
constexpr HelpOnly kHelpOnly[] = {
    {"CBF_EditDynWinLoHi", " Select a window for dynamic \n regaluation when PMOD = DYN."},
    {"CBF_EditAverage",
     " Select the number of scanning values (measurement values) over which the raw signal is averaged."},
    {"CBF_EditIntlim",
     " Select an intensity limit. \n Color evaluation is stopped, if the current intensity INT falls "
     "below this limit. \n ERROR STATE is output (C-No: = 255)."},
    {"CBF_EditHold", " Select the minimum pulse length when a digital output changes."},
    {"CBF_SlidePower",
     " Select the intensity of the transmitter LED. \n 0 = no intensity,  1000 = full intensity."},
    {"CBF_EditNo", " Select the current number of a row in the COLOR TEACH TABLE for TEACH DATA TO."},
    {"CBF_RadioInc", " Auto increment of Edit Field No.:"},
    {"CBF_DispX", " Displays the red content of the color currently arriving at the receiver."},
    {"CBF_DispY", " Displays the green content of the color currently arriving at the receiver. "},
    {"CBF_DispINT", " Displays the intensity of the color currently arriving at the receiver. "},
    {"CBF_DispRGB", " Displays the current color intensity of RED,GREEN and BLUE. "},
    {"CBF_DispCOL",
     " Displays the currently detected color number in accordance with the row \n in the COLOR TEACH "
     "TABLE."},
    {"CBF_DispGroup", " Displays the currently detected color group."},
    {"CBF_DispRED", " Displays the RAW values of RED, GREEN and BLUE."},
    {"CBF_DispGREEN", " Displays the RAW values of RED, GREEN and BLUE."},
    {"CBF_DispBLUE", " Displays the RAW values of RED, GREEN and BLUE."},
    {"CBF_DispTemp", " Displays in °C the actual temperature in the sensor."},
    {"CBF_DispStatus", " Displays interface status."},
    {"CBF_GraphRGB", " Displays a signal selected with SOURCE."},
    {"CBF_GraphData1", " Displays a signal selected with SOURCE."},
    // Mean-value teach panel.
    {"CBF_GridTpMean", " Table to list the mean values."},
    {"CBF_DispTpCounter", " Displays the amount of captured frames."},
    {"CBF_DispTpMaxDeltaXY", " Displays the maximum (X/Y) to (Xmean/Ymean) distance. Dito (s/i)."},
    {"CBF_DispTpMaxDeltaInt", " Displays the maximum INT to INTmean distance. Dito M."},
    {"CBF_EditTpTeachCtoWith",
     " Select which CTO should be transferred  to COLOR TEACH TABLE. \n VALUE CTO will be "
     "assigned to CTO in CTT. \n MAX DELTA (X/Y) will be assigned to CTO in CTT. \n MAX "
     "DELTA (X/Y) + VALUE CTO will be assigned to CTO in CTT. \n NO CHANGE of CTO in CTT. "
     "\n Dito siTO."},
    {"CBF_EditTpTeachItoWith",
     " Select which ITO should be transferred to COLOR TEACH TABLE. \n VALUE ITO will be "
     "assigned to ITO in CTT. \n MAX DELTA INT will be assigned to ITO in CTT. \n MAX DELTA "
     "INT + VALUE ITO will be assigned to ITO in CTT. \n NO CHANGE of ITO in CTT. \n Dito M."},
    {"CBF_EditTpValueCto", " Select a CTO respectively a siTO."},
    {"CBF_EditTpValueIto", " Select an ITO respectively aMTO."},
    {"CBF_EditTpRowNo", " Select row in COLOR TEACH TABLE."},
    {"CBF_EditMaxDelta", ""},
    // Recorder and its graph panel: the displays and graphs.
    {"CBF_DispRecFile", " Shows the path of the record file. "},
    {"CBF_DispRecordTime", " Displays the time for recording \n when all VALUES will be recorded."},
    {"CBF_DispRecordedValues", " Displays how many values are already recorded."},
    {"CBF_DispRemaining", " Displays how many values remain to be recorded."},
    {"CBF_DispTimeLeft", " Displays the time left \n until all VALUES are recorded."},
    {"CBF_PanelGraphGraph", " Displays the signals selected with SIGNAL. "},
};

// The callback's arguments do not say which table entry is meant, so the index is built into the
// function: each entry gets its own instance, and HelpOnlyCallback<0> serves CBF_EditDynWinLoHi.
// The table has to be constexpr for its size to be used in making these instances.
template <std::size_t I> int HelpOnlyCallback(int, int, int event) {
    // With an empty text, as for CBF_EditMaxDelta, the event is passed over with 0 and
    // HelpOnRightClick is not called, so no blank popup is asked for.
    return kHelpOnly[I].text[0] ? HelpOnRightClick(event, kHelpOnly[I].text, kHelpOnly[I].title) : 0;
}

template <std::size_t... I> void RegisterHelpOnly(std::index_sequence<I...>) {
    (RegisterCtrlCallback(kHelpOnly[I].callback, HelpOnlyCallback<I>), ...);
}

// Closing this panel ends the program. The run flags of polling and of the recorder are cleared
// before the quit is requested, because a loop such as the one in RunZoomView goes on until its
// flag falls and its callback could not return otherwise.
int CBF_P(int, int event) {
    if (event == EVENT_CLOSE) {
        Program().transactionState.poll = 0;
        shell.recorderRun = 0;
        QuitUserInterface(0);
    }
    return 0;
}

// The panel is hidden and not discarded, so its controls keep their values and can still be read
// and written while it is out of sight.
int HideOnClose(int panel, int event) {
    if (event == EVENT_CLOSE) HidePanel(panel);
    return 0;
}

} // namespace

// Ties the callback names to their functions. Name and function stand side by side in each call
// and nothing checks that they belong together, so a swapped pair would compile and let a control
// run another control's action.
void RegisterVoruvCallbacks() {
    // The sequence runs from 0 to the table length minus 1, so there is no separate count to keep
    // in step with kHelpOnly.
    RegisterHelpOnly(std::make_index_sequence<std::size(kHelpOnly)>{});

    // This panel has a handler of its own because its close quits the program, where the four
    // panels below are merely hidden.
    RegisterPanelCallback("CBF_P", CBF_P);
    // One function can serve all four, since it acts on the panel handle it is given and keeps no
    // state.
    for (const char* name : {"CBF_SRCP", "CBF_GRAPHP", "CBF_TEACHP", "CBF_PGROUP"})
        RegisterPanelCallback(name, HideOnClose);
    // The interface panel and the recorder register their own names, so those are not listed here;
    // only the recorder's help-only displays are in kHelpOnly.
    RegisterInterfacePanelCallbacks();
    RegisterRecorderCallbacks();

    RegisterCtrlCallback("CBF_ButtonSend", CBF_ButtonSend);
    RegisterCtrlCallback("CBF_ButtonGet", CBF_ButtonGet);
    RegisterCtrlCallback("CBF_SelectRAM", CBF_SelectRAM);
    RegisterCtrlCallback("CBF_SelectEEPROM", CBF_SelectEEPROM);
    RegisterCtrlCallback("CBF_SelectFILE", CBF_SelectFILE);
    RegisterCtrlCallback("CBF_ButtonGo", CBF_ButtonGo);
    RegisterCtrlCallback("CBF_ButtonStop", CBF_ButtonStop);

    RegisterCtrlCallback("CBF_ParaVisible", CBF_ParaVisible);
    RegisterCtrlCallback("CBF_SelectSource", CBF_SelectSource);
    RegisterCtrlCallback("CBF_Evalmode", CBF_Evalmode);
    RegisterCtrlCallback("CBF_Calcmode", CBF_Calcmode);
    RegisterCtrlCallback("CBF_EditTrigger", CBF_EditTrigger);
    RegisterCtrlCallback("CBF_EditExteach", CBF_EditExteach);
    // A new MAXCOL-No. changes no cell of the teach table, so the watch set by StartSeparationView
    // does not see it. The separation list depends on this callback to call RefreshSeparation.
    RegisterCtrlCallback("CBF_EditMaxcolNo", CBF_EditMaxcolNo);
    RegisterCtrlCallback("CBF_EditOutmode", CBF_EditOutmode);
    RegisterCtrlCallback("CBF_EditPmode", CBF_EditPmode);

    // This button and RESET TABLE change only the table cells; ctt keeps its old words until the
    // panel is next copied to the variables.
    RegisterCtrlCallback("CBF_ButtonTeachDataTo", CBF_ButtonTeachDataTo);
    RegisterCtrlCallback("CBF_ButtonResetTable", CBF_ButtonResetTable);
    RegisterCtrlCallback("CBF_ButtonColor", CBF_ButtonColor);
    RegisterCtrlCallback("CBF_ButtonSetRowColor", CBF_ButtonSetRowColor);
    RegisterCtrlCallback("CBF_EditSetColor", CBF_EditSetColor);
    RegisterCtrlCallback("CBF_ButtonApplyFromAll", CBF_ButtonApplyFromAll);
    // Ends in the same polling run as ZOOM, so this callback too stays active until the view is
    // stopped.
    RegisterCtrlCallback("CBF_AutoAdjust", CBF_AutoAdjust);
    // The callback does not return while the zoom view polls. The click that stops it reaches
    // CBF_GraphData2 while this one is still on the stack, so callbacks on this panel must allow
    // for running inside another.
    RegisterCtrlCallback("CBF_ButtonZoom", CBF_ButtonZoom);
    // The zoom graph needs real handling, while CBF_GraphData1 is in the help-only table. Here a
    // right click closes the view and so shows no help.
    RegisterCtrlCallback("CBF_GraphData2", CBF_GraphData2);
    RegisterCtrlCallback("CBF_SepVisible", CBF_SepVisible);
    RegisterCtrlCallback("CBF_EditSepMargin", CBF_EditSepMargin);
    // Reacts to a changed selection and not to a commit, unlike the switch and the margin field
    // registered above it.
    RegisterCtrlCallback("CBF_SepTable", CBF_SepTable);
    // Has a function of its own, unlike the CBF_Disp controls in kHelpOnly.
    RegisterCtrlCallback("CBF_DispQuality", CBF_DispQuality);

    RegisterCtrlCallback("CBF_ButtonSaveArray", CBF_ButtonSaveArray);
    RegisterCtrlCallback("CBF_ButtonGetArray", CBF_ButtonGetArray);
    RegisterCtrlCallback("CBF_ButtonSetStartupArray", CBF_ButtonSetStartupArray);

    // The mean-value controls with an action follow here; the panel's displays and settings are in
    // kHelpOnly, and its window close goes through HideOnClose under CBF_TEACHP.
    RegisterCtrlCallback("CBF_ButtonTeachMeanVal", CBF_ButtonTeachMeanVal);
    RegisterCtrlCallback("CBF_ButtonTpCapture", CBF_ButtonTpCapture);
    RegisterCtrlCallback("CBF_ButtonTpUndo", CBF_ButtonTpUndo);
    RegisterCtrlCallback("CBF_ButtonTpResetTable", CBF_ButtonTpResetTable);
    RegisterCtrlCallback("CBF_ButtonTpTeachToTable", CBF_ButtonTpTeachToTable);
    RegisterCtrlCallback("CBF_ButtonTpClose", CBF_ButtonTpClose);
    RegisterCtrlCallback("CBF_GridTpValues", CBF_GridTpValues);

    RegisterCtrlCallback("CBF_ButtonColorGroups", CBF_ButtonColorGroups);
    RegisterCtrlCallback("CBF_EditGridGroups", CBF_EditGridGroups);
    RegisterCtrlCallback("CBF_EditColorGroups", CBF_EditColorGroups);
    RegisterCtrlCallback("CBF_ButtonResetGroupTable", CBF_ButtonResetGroupTable);
    RegisterCtrlCallback("CBF_ButtonGroupPanelClose", CBF_ButtonGroupPanelClose);
}
