// SPDX-License-Identifier: Apache-2.0
// The popup responder the tests script, and the help convention it serves: a right click reaches the
// control's callback, which shows its help through the responder.
#include "recorder.h"
#include "rte/core/popups.h"
#include "rte/eventloop.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "testpanels.h"
#include "tests/support/qtapp.h"
#include "tests/support/scriptedresponder.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using hue3::test::PopupRecord;
using hue3::test::ScriptedResponder;

// The popups come in call order: one message, two confirms, two file dialogs. Each queue holds a
// single answer, so the second confirm and the second file dialog find theirs empty.
TEST(ScriptedResponderTest, answersFromItsQueuesAndRecordsEveryPopup) {
    ScriptedResponder popups;
    popups.queueConfirm(1);
    popups.queueFile(VAL_NEW_FILE_SELECTED, "/tmp/record.dat");

    MessagePopup("ATTENTION!", "TIMEOUT");
    EXPECT_EQ(ConfirmPopup("INFO!", "Overwrite?"), 1);
    EXPECT_EQ(ConfirmPopup("INFO!", "Again?"), 0) << "an empty queue answers No";
    // The marker text shows whether the call wrote to the path: the scripted answer replaces it,
    // the unanswered dialog must not.
    std::string path = "unchanged";
    EXPECT_EQ(FileSelectPopup("/tmp", "record.dat", "*.dat", "Record file", VAL_SAVE_BUTTON, path),
              VAL_NEW_FILE_SELECTED);
    EXPECT_EQ(path, "/tmp/record.dat");
    path = "unchanged";
    EXPECT_EQ(FileSelectPopup("/tmp", "init.dat", "*.dat", "Load", VAL_LOAD_BUTTON, path),
              VAL_NO_FILE_SELECTED);
    EXPECT_EQ(path, "unchanged") << "a cancelled dialog leaves the path alone";

    ASSERT_EQ(popups.popups().size(), 5u);
    EXPECT_EQ(popups.popups()[0].kind, PopupRecord::Message);
    EXPECT_EQ(popups.popups()[0].title, "ATTENTION!");
    EXPECT_EQ(popups.popups()[0].text, "TIMEOUT");
    EXPECT_EQ(popups.count(PopupRecord::Confirm), 2u);
    EXPECT_EQ(popups.popups()[3].title, "Record file");
    // Two of the five popups had no queued answer, the confirm "Again?" and the "Load" dialog; the
    // message needs none and is not counted.
    EXPECT_EQ(popups.unscripted(), 2);
}

TEST(ScriptedResponderTest, nestedRespondersPutTheOuterOneBack) {
    ScriptedResponder outer;
    {
        // The inner block ends this responder's life before the second message, which must then
        // reach the outer one and be its only record.
        ScriptedResponder inner;
        MessagePopup("INFO!", "inner");
        EXPECT_EQ(inner.popups().size(), 1u);
    }
    MessagePopup("INFO!", "outer");
    ASSERT_EQ(outer.popups().size(), 1u);
    EXPECT_EQ(outer.popups()[0].text, "outer");
}

int ShowHelp(int, int, int event) {
    if (event == EVENT_RIGHT_CLICK) MessagePopup("INFO!", " Send the parameters. ");
    return 0;
}

// Set only after DiscardPanel has returned, so a match with the panel's handle proves that the
// callback ran and got past the discard.
int g_discardedPanel = 0;
int DiscardOwnPanel(int panel, int, int event) {
    if (event == EVENT_COMMIT) {
        DiscardPanel(panel);
        g_discardedPanel = panel;
    }
    return 0;
}

class HelpTest : public hue3::test::QtAppTest {};

TEST_F(HelpTest, rightClickShowsTheControlsHelpPopup) {
    hue3::test::RegisterRecorders();
    // Must follow RegisterRecorders, which binds the same name to the recorder and would otherwise
    // take the button back.
    RegisterCtrlCallback("CBF_Button", ShowHelp);
    ScriptedResponder popups;
    const int panel = loadPanel("Hue3 Test.uir", TESTP);
    ASSERT_GT(panel, 0);
    DisplayPanel(panel);
    // The left click comes first to show that the popup answers the right click and not just any
    // event of the button.
    QTest::mouseClick(ControlWidget(panel, TESTP_BUTTON), Qt::LeftButton);
    EXPECT_TRUE(popups.popups().empty());
    QTest::mouseClick(ControlWidget(panel, TESTP_BUTTON), Qt::RightButton);
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->title, "INFO!");
    EXPECT_EQ(popups.last()->text, " Send the parameters. ");
}

TEST_F(HelpTest, callbackMayDiscardItsOwnPanel) {
    hue3::test::RegisterRecorders();
    RegisterCtrlCallback("CBF_Button", DiscardOwnPanel);
    const int panel = LoadPanel(0, "Hue3 Test.uir", TESTP);
    ASSERT_GT(panel, 0);
    DisplayPanel(panel);
    // Taken before the click, because PanelWindow gives null once the panel is discarded; the
    // QPointer clears itself when the widget is destroyed.
    QPointer<QWidget> window = PanelWindow(panel);
    QTest::mouseClick(ControlWidget(panel, TESTP_BUTTON), Qt::LeftButton);
    EXPECT_EQ(g_discardedPanel, panel);
    EXPECT_EQ(PanelWindow(panel), nullptr);
    EXPECT_EQ(SetCtrlVal(panel, TESTP_NUMERIC, 1), UIE_BAD_HANDLE);
    // The discard happens while the window's own button is still handling the click, so deletion
    // may be left pending; this delivers the deferred deletes at once, without waiting for an
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

} // namespace
