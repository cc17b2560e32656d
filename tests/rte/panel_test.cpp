// SPDX-License-Identifier: Apache-2.0
// Panels as the programs see them: callbacks bound by name, the events of user actions, silent program
// writes, right clicks for help, the close box, shortcut keys and nested event loops.
#include "recorder.h"
#include "rte/controls/combobox.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "testpanels.h"
#include "tests/support/qtapp.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using hue3::test::Event;
using hue3::test::Events;
using hue3::test::EventsOf;

constexpr const char* kResource = "Hue3 Test.uir";

// Presses the edit key on the table's active cell; the editor that opened, if any.
QWidget* OpenCellEditor(QTableWidget* table) {
    // F2 goes to the table itself, so the active cell has to be set before the call.
    QTest::keyClick(table, Qt::Key_F2);
    // The search also goes into the editor's own parts. The parent check skips those, for example
    // the line edit inside a spin box, and the visibility check skips hidden widgets.
    for (QWidget* w : table->viewport()->findChildren<QWidget*>())
        if (w->isVisible() && w->parentWidget() == table->viewport()) return w;
    // A null result is an answer as well: the test of the read-only column takes it to mean that
    // the cell cannot be edited.
    return nullptr;
}

// Gives each test a newly loaded and displayed TESTP panel and an empty event log, so that the
// tests can compare whole event lists instead of searching in them.
class PanelTest : public hue3::test::QtAppTest {
protected:
    void SetUp() override {
        QtAppTest::SetUp();
        // Must come before loadPanel, which looks callbacks up by name and fails on a name that is
        // not registered.
        hue3::test::RegisterRecorders();
        panel = loadPanel(kResource, TESTP);
        ASSERT_GT(panel, 0);
        DisplayPanel(panel);
        window = PanelWindow(panel);
        // Simulated clicks and focus changes need a window that is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Drops whatever loading and showing the panel may have recorded, so a test sees just the
        // events it causes.
        Events().clear();
    }
    QWidget* ctrl(int id) const { return ControlWidget(panel, id); }
    // Gives null when the control is not of class T, which lets a test check the widget's class as
    // well.
    template <typename T> T* ctrlAs(int id) const { return qobject_cast<T*>(ctrl(id)); }
    // setFocus on a widget with a focus proxy gives the focus to the proxy, so simulated keys have
    // to go there as well. The line edit of an editable combo box is such a case.
    static QWidget* focusTarget(QWidget* w) { return w->focusProxy() ? w->focusProxy() : w; }
    // Adds the text at the cursor and ends with Return. To replace what a field holds, select it
    // all before the call.
    void typeInto(QWidget* w, const QString& text) {
        w->setFocus();
        QTest::keyClicks(focusTarget(w), text);
        QTest::keyClick(focusTarget(w), Qt::Key_Return);
    }

    int panel = 0;
    QWidget* window = nullptr;
};

TEST_F(PanelTest, unknownCallbackNameFailsTheLoadAndIsReported) {
    // Captures the error output of this one load, so the text searched below comes from it alone.
    testing::internal::CaptureStderr();
    const int handle = loadPanel(kResource, BADP);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(handle, UIE_UNKNOWN_CALLBACK);
    EXPECT_NE(report.find("CBF_NotRegistered"), std::string::npos) << report;
    EXPECT_NE(report.find("GO"), std::string::npos) << report;
    EXPECT_EQ(report.find("CBF_Generic"), std::string::npos) << "a registered name is not reported";

    // The same load succeeds once the name is known, so a failed load must leave nothing behind
    // that blocks a second try.
    RegisterCtrlCallback("CBF_NotRegistered", hue3::test::RecordCtrl);
    EXPECT_GT(loadPanel(kResource, BADP), 0);
}

TEST_F(PanelTest, missingResourceOrPanelGivesNegativeHandle) {
    QTemporaryDir dir;
    // This file exists but has no valid content. It must give the same code as a file that does
    // not exist, while a good file with an unknown panel id gives a different one.
    const QString notAResource = dir.filePath("broken.uir");
    QFile file(notAResource);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a resource file");
    // Closing writes the buffered text to disk before loadPanel opens the file.
    file.close();
    const struct {
        std::string file;
        int panelId;
        int expected;
    } cases[] = {
        {"no such file.uir", TESTP, UIE_NO_RESOURCE_FILE},
        {notAResource.toStdString(), TESTP, UIE_NO_RESOURCE_FILE},
        {kResource, 99, UIE_NO_PANEL},
    };
    for (const auto& c : cases) {
        // Captured anew for each case, so that a message from one case cannot hide the silence of
        // the next.
        testing::internal::CaptureStderr();
        EXPECT_EQ(loadPanel(c.file.c_str(), c.panelId), c.expected) << c.file;
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty()) << c.file;
    }
}

TEST_F(PanelTest, userActionsRaiseCommitOrValueChanged) {
    int value = -1;

    // The click is reported before the commit it leads to, and the vector comparison checks that
    // order too.
    QTest::mouseClick(ctrl(TESTP_BUTTON), Qt::LeftButton);
    EXPECT_EQ(EventsOf(TESTP_BUTTON), (std::vector<int>{EVENT_LEFT_CLICK, EVENT_COMMIT}));

    // Both controls start at 0 in a new panel, so one click must give 1. Unlike the plain button
    // they have a value, hence the extra event between click and commit.
    for (int id : {TESTP_TOGGLE, TESTP_CHECK}) {
        QTest::mouseClick(ctrl(id), Qt::LeftButton);
        EXPECT_EQ(EventsOf(id), (std::vector<int>{EVENT_LEFT_CLICK, EVENT_VAL_CHANGED, EVENT_COMMIT})) << id;
        GetCtrlVal(panel, id, value);
        EXPECT_EQ(value, 1) << id;
    }

    // Typing does not commit key by key; Enter commits the number once.
    ctrlAs<QAbstractSpinBox>(TESTP_NUMERIC)->selectAll();
    // The old number was selected first, so the digits replace it. Two digits and Return make
    // three key presses but a single commit.
    typeInto(ctrl(TESTP_NUMERIC), "42");
    EXPECT_EQ(EventsOf(TESTP_NUMERIC), std::vector<int>{EVENT_COMMIT});
    GetCtrlVal(panel, TESTP_NUMERIC, value);
    EXPECT_EQ(value, 42);
    // EventsOf covers everything since the log was last cleared, so the list below holds the
    // commit of the typed 42 and that of the step to 43.
    QTest::keyClick(focusTarget(ctrl(TESTP_NUMERIC)), Qt::Key_Up); // a step commits too
    EXPECT_EQ(EventsOf(TESTP_NUMERIC), (std::vector<int>{EVENT_COMMIT, EVENT_COMMIT}));
    GetCtrlVal(panel, TESTP_NUMERIC, value);
    EXPECT_EQ(value, 43);

    // A ring commits the user's choice; its value comes from ringValues.
    ctrl(TESTP_RING)->setFocus();
    QTest::keyClick(ctrl(TESTP_RING), Qt::Key_Down);
    EXPECT_EQ(EventsOf(TESTP_RING), std::vector<int>{EVENT_COMMIT});
    GetCtrlVal(panel, TESTP_RING, value);
    EXPECT_EQ(value, 2);

    // A text commits when edited and left; leaving it unedited commits nothing.
    typeInto(ctrl(TESTP_STRING), "abc");
    // typeInto has already committed with Return, so leaving the field now must not commit a
    // second time. The focus then goes back and away again without an edit, and the total stays at
    // one.
    ctrl(TESTP_BUTTON)->setFocus();
    ctrl(TESTP_STRING)->setFocus();
    ctrl(TESTP_BUTTON)->setFocus();
    EXPECT_EQ(EventsOf(TESTP_STRING), std::vector<int>{EVENT_COMMIT});
    std::string text;
    GetCtrlVal(panel, TESTP_STRING, text);
    EXPECT_EQ(text, "abc");
}

TEST_F(PanelTest, userCellEditCommits) {
    auto* table = ctrlAs<QTableWidget>(TESTP_TABLE);
    // Cells are addressed by column first and then row, both counted from 1. The 100 is there so
    // that the typed number has something to replace.
    SetTableCellVal(panel, TESTP_TABLE, 2, 3, 100);
    SetActiveTableCell(panel, TESTP_TABLE, 2, 3);
    QWidget* editor = OpenCellEditor(table);
    ASSERT_NE(editor, nullptr);
    // The editor may be a spin box or a plain line edit. For a spin box the keys go to its inner
    // line edit. Selecting all makes 777 replace the old 100 instead of being added to it.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) {
        spin->selectAll();
        editor = spin->findChild<QLineEdit*>();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->selectAll();
    QTest::keyClicks(editor, "777");
    QTest::keyClick(editor, Qt::Key_Return);
    ProcessSystemEvents(); // the view takes the edited value over at its next turn
    // Just the last code is compared, so other events may come before the commit.
    const auto codes = EventsOf(TESTP_TABLE);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), EVENT_COMMIT);
    int value = 0;
    GetTableCellVal(panel, TESTP_TABLE, 2, 3, value);
    EXPECT_EQ(value, 777);
    int column = 0, row = 0;
    // Return ends the edit but must not move the active cell, so it is still column 2, row 3.
    GetActiveTableCell(panel, TESTP_TABLE, column, row);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 3);
}

TEST_F(PanelTest, programWritesRaiseNoEventAndReadBack) {
    const struct {
        int id;
        double write;
        double read;
    } numbers[] = {
        {TESTP_TOGGLE, 1, 1},       {TESTP_CHECK, 1, 1},    {TESTP_NUMERIC, 1234, 1234},
        {TESTP_DNUMERIC, 2.5, 2.5}, {TESTP_SLIDER, 40, 40}, {TESTP_RING, 3, 3},
        {TESTP_READOUT, 812, 812},  {TESTP_LED, 1, 1},      {TESTP_PATCH, 0x12ab34, 0x12ab34},
        {TESTP_BAR, 2000, 2000},
    };
    // Every value goes in and comes back as a double, whatever type the control itself holds. The
    // initial -1 matches none of the expected values, so a read that leaves the variable alone is
    // noticed.
    for (const auto& c : numbers) {
        EXPECT_EQ(SetCtrlVal(panel, c.id, c.write), 0) << c.id;
        double value = -1;
        EXPECT_EQ(GetCtrlVal(panel, c.id, value), 0) << c.id;
        EXPECT_DOUBLE_EQ(value, c.read) << c.id;
    }
    // The ring appears in both tables because it can be set by its value or by the text of an
    // entry.
    const struct {
        int id;
        const char* text;
    } texts[] = {{TESTP_STRING, "192.168.0.9"}, {TESTP_TEXTMSG, "TIMEOUT"}, {TESTP_RING, "EEPROM"}};
    for (const auto& c : texts) {
        EXPECT_EQ(SetCtrlVal(panel, c.id, c.text), 0) << c.id;
        std::string value;
        GetCtrlVal(panel, c.id, value);
        EXPECT_EQ(value, c.text) << c.id;
    }
    // A readout written with a number can be read back as the text it shows, here without added
    // zeros.
    SetCtrlVal(panel, TESTP_READOUT, 23.5);
    std::string shown;
    GetCtrlVal(panel, TESTP_READOUT, shown);
    EXPECT_EQ(shown, "23.5");

    // The loop above left 1234 in this control, so a maximum of 100 really forces its value to
    // change.
    SetCtrlAttribute(panel, TESTP_NUMERIC, ATTR_MAX_VALUE, 100); // clamps the value: still no event
    SetCtrlAttribute(panel, TESTP_BUTTON, ATTR_LABEL_TEXT, "GO");
    SetCtrlAttribute(panel, TESTP_NUMERIC, ATTR_DIMMED, 1);
    SetTableCellVal(panel, TESTP_TABLE, 1, 1, 12);
    SetTableCellVal(panel, TESTP_TABLE, 2, 1, 1.5);
    SetTableCellBgColor(panel, TESTP_TABLE, 1, 1, 0xff0000);
    SetTableRowLabelColor(panel, TESTP_TABLE, 2, 0xffffff, 0x0000ff);
    SetActiveTableCell(panel, TESTP_TABLE, 3, 8);
    ReplaceListItem(panel, TESTP_RING, 0, "RAM!");
    // Gives delayed signals the chance to arrive before the log is checked; without this turn a
    // late event would go unnoticed.
    ProcessSystemEvents();
    // The streamed part runs just when the check fails, that is when the log has entries, so
    // front() is not called on an empty list.
    EXPECT_TRUE(Events().empty()) << Events().size() << " events, first for control "
                                  << Events().front().control;

    // Values outside a ring or of the wrong kind are refused.
    EXPECT_LT(SetCtrlVal(panel, TESTP_RING, 9), 0);
    EXPECT_LT(SetCtrlVal(panel, TESTP_GRAPH, 1), 0);
    // An unknown control on a good panel and an unknown panel have separate codes, so a caller can
    // tell them apart.
    EXPECT_EQ(SetCtrlVal(panel, 99, 1), UIE_BAD_CONTROL);
    EXPECT_EQ(SetCtrlVal(panel + 100, TESTP_RING, 1), UIE_BAD_HANDLE);
}

TEST_F(PanelTest, rightClickReachesTheCallbackOfEveryControl) {
    // In a spin box and a table an inner widget lies under the mouse and gets the click. The event
    // must still carry the id of the control around it.
    auto* spinEdit = ctrl(TESTP_NUMERIC)->findChild<QLineEdit*>();
    auto* viewport = ctrlAs<QTableWidget>(TESTP_TABLE)->viewport();
    const struct {
        QWidget* target; // the widget under the mouse: the control or one of its parts
        int id;
    } cases[] = {
        {ctrl(TESTP_BUTTON), TESTP_BUTTON},
        {ctrl(TESTP_TOGGLE), TESTP_TOGGLE},
        {spinEdit, TESTP_NUMERIC},
        {ctrl(TESTP_SLIDER), TESTP_SLIDER},
        {ctrl(TESTP_RING), TESTP_RING},
        {ctrl(TESTP_STRING), TESTP_STRING},
        {ctrl(TESTP_READOUT), TESTP_READOUT},
        {ctrl(TESTP_LED), TESTP_LED},
        {ctrl(TESTP_GROUP), TESTP_GROUP},
        {viewport, TESTP_TABLE},
        {ctrl(TESTP_GRAPH), TESTP_GRAPH},
        {ctrl(TESTP_CHART), TESTP_CHART},
    };
    for (const auto& c : cases) {
        // The inner parts come from searches and casts that may give null, so this stops the test
        // before the click would use such a pointer.
        ASSERT_NE(c.target, nullptr) << c.id;
        Events().clear();
        QTest::mouseClick(c.target, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        // Comparing the whole log shows that the click is recorded exactly once. If it also
        // travelled up to the frame around a control, a second entry would make this fail.
        EXPECT_EQ(Events(), (std::vector<Event>{{panel, c.id, EVENT_RIGHT_CLICK}})) << "control " << c.id;
    }
    int value = -1;
    GetCtrlVal(panel, TESTP_TOGGLE, value);
    EXPECT_EQ(value, 0) << "a right click does not press a button";
}

// An indicator refuses what the user types but still takes program writes and right clicks. The
// test then makes it hot again to show that the same keys had an effect to suppress.
TEST_F(PanelTest, indicatorTakesNoInputButStillGivesHelp) {
    SetCtrlAttribute(panel, TESTP_NUMERIC, ATTR_CTRL_MODE, VAL_INDICATOR);
    // Written after the switch to indicator, so it also shows that the mode does not block the
    // program.
    SetCtrlVal(panel, TESTP_NUMERIC, 5);
    // This pointer is used again after the mode changes back, so switching modes must keep the
    // same inner line edit.
    auto* edit = ctrl(TESTP_NUMERIC)->findChild<QLineEdit*>();
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClicks(edit, "9");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::mouseClick(ctrl(TESTP_TOGGLE), Qt::LeftButton); // hot: for comparison
    QTest::mouseClick(edit, Qt::RightButton);
    int value = 0;
    GetCtrlVal(panel, TESTP_NUMERIC, value);
    EXPECT_EQ(value, 5);
    // A step, a typed digit and Return left no trace; the right click is the single entry for this
    // control.
    EXPECT_EQ(EventsOf(TESTP_NUMERIC), std::vector<int>{EVENT_RIGHT_CLICK});
    int mode = -1;
    GetCtrlAttribute(panel, TESTP_NUMERIC, ATTR_CTRL_MODE, mode);
    EXPECT_EQ(mode, VAL_INDICATOR);

    SetCtrlAttribute(panel, TESTP_NUMERIC, ATTR_CTRL_MODE, VAL_HOT);
    // From the 5 that survived the blocked keys, one step up gives 6.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Up);
    GetCtrlVal(panel, TESTP_NUMERIC, value);
    EXPECT_EQ(value, 6);
}

TEST_F(PanelTest, closeBoxAsksThePanelCallbackAndLeavesThePanelOpen) {
    // The panel's callback is told with control id 0, and the window stays open whatever the user
    // does with the close box. Taking it off the screen is left to the program, here through
    // HidePanel.
    window->close();
    EXPECT_EQ(Events(), (std::vector<Event>{{panel, 0, EVENT_CLOSE}}));
    EXPECT_TRUE(window->isVisible());
    HidePanel(panel);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PanelTest, shortcutKeyWorksOnlyWhileTheButtonIsEnabled) {
    // Qt delivers shortcuts to the active window, so the key presses below would do nothing
    // without this.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The shortcut leads to a commit without a left click event, unlike a press with the mouse.
    QTest::keyClick(ctrl(TESTP_STRING), Qt::Key_F9); // focus anywhere on the panel
    EXPECT_EQ(EventsOf(TESTP_BUTTON), std::vector<int>{EVENT_COMMIT});

    SetCtrlAttribute(panel, TESTP_BUTTON, ATTR_DIMMED, 1);
    QTest::keyClick(ctrl(TESTP_STRING), Qt::Key_F9);
    // The log is not cleared between the steps: one entry here means that the dimmed button added
    // nothing, and the two at the end mean that it works again.
    EXPECT_EQ(EventsOf(TESTP_BUTTON), std::vector<int>{EVENT_COMMIT});

    SetCtrlAttribute(panel, TESTP_BUTTON, ATTR_DIMMED, 0);
    QTest::keyClick(ctrl(TESTP_STRING), Qt::Key_F9);
    EXPECT_EQ(EventsOf(TESTP_BUTTON), (std::vector<int>{EVENT_COMMIT, EVENT_COMMIT}));
}

// A long operation keeps the panel alive: STOP's callback runs inside the loop of the running one.
bool g_stopped = false;
// Tells how the loop ended: true when Stop ran during it, false when it ran out of time.
bool g_stopSeenInsideLoop = false;
double g_loopSeconds = 0.0;

// A click sends EVENT_LEFT_CLICK before EVENT_COMMIT. Without the first check the loop would start
// on the left click already and could run twice for one press.
int LoopUntilStopped(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    const double start = Timer();
    // Events are handled just inside ProcessSystemEvents, so that is where Stop gets to run. The
    // limit of 5 seconds turns a missing Stop into a failed check instead of a test that hangs.
    while (!g_stopped && Timer() - start < 5.0)
        ProcessSystemEvents();
    g_stopSeenInsideLoop = g_stopped;
    g_loopSeconds = Timer() - start;
    return 0;
}

int Stop(int, int, int event) {
    if (event == EVENT_COMMIT) g_stopped = true;
    return 0;
}

TEST_F(PanelTest, callbackLoopingOnProcessSystemEventsLetsAnotherCallbackRun) {
    // Names are bound while a panel loads, so both functions are registered first and a second
    // panel is loaded to pick them up.
    RegisterCtrlCallback("CBF_Button", LoopUntilStopped);
    RegisterCtrlCallback("CBF_Second", Stop);
    const int loopPanel = loadPanel(kResource, TESTP);
    ASSERT_GT(loopPanel, 0);
    DisplayPanel(loopPanel);
    // These are globals and keep their values between tests and repeated runs. A g_stopped left
    // true would end the loop before its first turn.
    g_stopped = g_stopSeenInsideLoop = false;
    QWidget* stop = ControlWidget(loopPanel, TESTP_SECOND);
    // Has to be set up before the click below, which does not return until the loop ends. The
    // timer fires after 200 ms from within that loop. With stop as its context, it is dropped if
    // the widget goes away first.
    QTimer::singleShot(200, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
    QTest::mouseClick(ControlWidget(loopPanel, TESTP_BUTTON), Qt::LeftButton);
    EXPECT_TRUE(g_stopSeenInsideLoop);
    // The loop should end soon after 0.2 seconds. A bound of 2 leaves room for a slow machine and
    // is still well below the 5 seconds of a timeout.
    EXPECT_LT(g_loopSeconds, 2.0);
}

TEST_F(PanelTest, attributesReachTheControlAndItsLabel) {
    // The label is a widget of its own, found by object name, so dimming and hiding the control
    // has to be passed on to it.
    auto* numericLabel = window->findChild<QLabel*>("label_numeric");
    SetCtrlAttribute(panel, TESTP_NUMERIC, ATTR_DIMMED, 1);
    EXPECT_FALSE(ctrl(TESTP_NUMERIC)->isEnabled());
    EXPECT_FALSE(numericLabel->isEnabled());
    SetCtrlAttribute(panel, TESTP_NUMERIC, ATTR_VISIBLE, 0);
    EXPECT_FALSE(ctrl(TESTP_NUMERIC)->isVisible());
    EXPECT_FALSE(numericLabel->isVisible());

    // The label text is kept in different places: the group box has it as its title, the numeric
    // in a separate QLabel. The same attribute must write and read it for all four controls.
    const struct {
        int id;
        const char* text;
    } labels[] = {
        {TESTP_BUTTON, "GET"}, {TESTP_GROUP, "Live"}, {TESTP_GRAPH, "Zoom"}, {TESTP_NUMERIC, "No.:!"}};
    for (const auto& c : labels) {
        EXPECT_EQ(SetCtrlAttribute(panel, c.id, ATTR_LABEL_TEXT, c.text), 0) << c.id;
        std::string text;
        GetCtrlAttribute(panel, c.id, ATTR_LABEL_TEXT, text);
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(numericLabel->text(), "No.:!");
    EXPECT_EQ(ctrlAs<QGroupBox>(TESTP_GROUP)->title(), "Live");
    EXPECT_LT(SetCtrlAttribute(panel, TESTP_READOUT, ATTR_LABEL_TEXT, "x"), 0) << "no label to set";

    // Positions are panel coordinates, also for a control inside a frame.
    SetCtrlAttribute(panel, TESTP_READOUT, ATTR_LEFT, 30);
    SetCtrlAttribute(panel, TESTP_READOUT, ATTR_TOP, 250);
    // The position is mapped to the window because pos() would count from the frame that holds the
    // readout.
    EXPECT_EQ(ctrl(TESTP_READOUT)->mapTo(window, QPoint(0, 0)), QPoint(30, 250));
    int left = 0;
    GetCtrlAttribute(panel, TESTP_READOUT, ATTR_LEFT, left);
    EXPECT_EQ(left, 30);

    // Colors are numbers of the form 0xRRGGBB, so 0xff0000 is pure red and the 0x0080ff below has
    // red 0, green 0x80 and blue 0xff.
    SetCtrlAttribute(panel, TESTP_STRING, ATTR_TEXT_COLOR, 0xff0000);
    EXPECT_EQ(ctrl(TESTP_STRING)->palette().color(QPalette::Text), QColor(0xff, 0, 0));
    SetCtrlAttribute(panel, TESTP_NUMERIC, ATTR_LABEL_BGCOLOR, 0x0080ff);
    SetCtrlAttribute(panel, TESTP_NUMERIC, ATTR_LABEL_COLOR, 0xffffff);
    // A QLabel does not paint its background by default. Setting the palette color alone would
    // change nothing on the screen.
    EXPECT_TRUE(numericLabel->autoFillBackground());
    EXPECT_EQ(numericLabel->palette().color(QPalette::Window), QColor(0, 0x80, 0xff));
    EXPECT_EQ(numericLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_LT(SetCtrlAttribute(panel, TESTP_READOUT, ATTR_LABEL_BGCOLOR, 0), 0) << "no label";
    SetCtrlAttribute(panel, TESTP_TEXTMSG, ATTR_TEXT_BGCOLOR, 0x00ff00);
    EXPECT_TRUE(ctrl(TESTP_TEXTMSG)->autoFillBackground());
    EXPECT_EQ(ctrl(TESTP_TEXTMSG)->palette().color(QPalette::Window), QColor(0, 0xff, 0));
}

TEST_F(PanelTest, zPlanePutsOneOfTwoOverlappingGraphsInFront) {
    // The point must lie inside both graphs. It is in the coordinates of the graph's parent while
    // childAt expects those of the window, so the graph has to stay a direct child of the window.
    const QPoint middle = ctrl(TESTP_GRAPH)->geometry().center();
    // Position 0 is the front, and a higher number lies further back. childAt returns the topmost
    // child, which shows the order without comparing pixels.
    SetCtrlAttribute(panel, TESTP_GRAPH2, ATTR_ZPLANE_POSITION, 0);
    EXPECT_EQ(window->childAt(middle), ctrl(TESTP_GRAPH2));
    SetCtrlAttribute(panel, TESTP_GRAPH2, ATTR_ZPLANE_POSITION, 1);
    EXPECT_EQ(window->childAt(middle), ctrl(TESTP_GRAPH));
}

TEST_F(PanelTest, newTextControlAndPicture) {
    // The new text is placed with its left edge first and its top second; the 30 is read back
    // below as ATTR_TOP.
    const int id = NewCtrl(panel, "Hue3-Voruv V6.0", 323, 30, "NIApp", 18, 0xffffff, VAL_TRANSPARENT);
    // The new id must lie above TESTP_CHART, so that it does not take the place of that control.
    ASSERT_GT(id, TESTP_CHART);
    auto* label = ctrlAs<QLabel>(id);
    ASSERT_NE(label, nullptr);
    // VAL_TRANSPARENT means that no background is filled, so the panel shows through behind the
    // text.
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_EQ(label->font().pixelSize(), 18);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    std::string text;
    GetCtrlVal(panel, id, text);
    EXPECT_EQ(text, "Hue3-Voruv V6.0");
    int top = 0;
    GetCtrlAttribute(panel, id, ATTR_TOP, top);
    EXPECT_EQ(top, 30);
    QTest::mouseClick(label, Qt::RightButton); // made at run time, still a control
    EXPECT_EQ(Events().size(), 0u) << "no callback bound, nothing recorded";

    QTemporaryDir dir;
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = dir.filePath("logo.png");
    ASSERT_TRUE(picture.save(path));
    EXPECT_EQ(DisplayImageFile(panel, TESTP_TEXTMSG, path.toStdString()), 0);
    // The picture keeps its own 8 by 6 pixels and is not stretched to the size of the control.
    EXPECT_EQ(ctrlAs<QLabel>(TESTP_TEXTMSG)->pixmap().size(), QSize(8, 6));
    EXPECT_LT(DisplayImageFile(panel, TESTP_TEXTMSG, dir.filePath("missing.png").toStdString()), 0);
}

TEST_F(PanelTest, tableCellsLabelsAndActiveCell) {
    int rows = 0;
    GetNumTableRows(panel, TESTP_TABLE, rows);
    EXPECT_EQ(rows, 8);
    // Column 3 and row 8 are the last ones in the table, so the refused writes to column 4 and row
    // 9 lie just past the edge.
    SetTableCellVal(panel, TESTP_TABLE, 3, 8, 4095);
    SetTableCellVal(panel, TESTP_TABLE, 1, 2, 0.25);
    int i = 0;
    double d = 0;
    // The variable's type picks the overload: the cell written with an integer is read into an
    // int, the one with a fraction into a double.
    GetTableCellVal(panel, TESTP_TABLE, 3, 8, i);
    GetTableCellVal(panel, TESTP_TABLE, 1, 2, d);
    EXPECT_EQ(i, 4095);
    EXPECT_DOUBLE_EQ(d, 0.25);
    EXPECT_LT(SetTableCellVal(panel, TESTP_TABLE, 4, 1, 1), 0);
    EXPECT_LT(SetTableCellVal(panel, TESTP_TABLE, 1, 9, 1), 0);

    SetTableCellBgColor(panel, TESTP_TABLE, 2, 5, 0x80ff80);
    int color = 0;
    GetTableCellBgColor(panel, TESTP_TABLE, 2, 5, color);
    EXPECT_EQ(color, 0x80ff80);

    auto* table = ctrlAs<QTableWidget>(TESTP_TABLE);
    // The text color comes first and the background second. Rows count from 1 here but from 0 in
    // Qt, so row 6 is header item 5, and column 3 below is header item 2.
    SetTableRowLabelColor(panel, TESTP_TABLE, 6, 0xffffff, 0x0080ff);
    EXPECT_EQ(table->verticalHeaderItem(5)->background().color(), QColor(0x00, 0x80, 0xff));
    EXPECT_EQ(table->verticalHeaderItem(5)->foreground().color(), QColor(Qt::white));
    SetTableColumnLabel(panel, TESTP_TABLE, 3, "siTO");
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "siTO");

    // The last row is picked because it may start out of view. Qt's index takes row before column,
    // so column 1, row 8 becomes index(7, 0).
    SetActiveTableCell(panel, TESTP_TABLE, 1, 8);
    int column = 0, row = 0;
    GetActiveTableCell(panel, TESTP_TABLE, column, row);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 8);
    EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(table->model()->index(7, 0))))
        << "the active cell is scrolled into view";
    // A column set read-only offers no editor to the user.
    SetTableColumnEditable(panel, TESTP_TABLE, 2, 0);
    // Tries to open an editor in row 1 of the column and tells whether one came. Escape closes it
    // without changing the cell, and the event turn lets the view put it away, so the next try
    // does not find the old editor.
    auto editorOpensAt = [&](int column) {
        SetActiveTableCell(panel, TESTP_TABLE, column, 1);
        QWidget* editor = OpenCellEditor(table);
        if (editor) QTest::keyClick(editor, Qt::Key_Escape);
        ProcessSystemEvents();
        return editor != nullptr;
    };
    EXPECT_FALSE(editorOpensAt(2));
    EXPECT_TRUE(editorOpensAt(1));
    // Allowing edits again must bring the editor back in the same column, so the read-only state
    // is not final.
    SetTableColumnEditable(panel, TESTP_TABLE, 2, 1);
    EXPECT_TRUE(editorOpensAt(2));
    EXPECT_EQ(SetTableCellVal(panel, TESTP_TABLE, 2, 1, 5), 0) << "the program still writes it";

    // The number of rows can grow after loading, here from 8 to 31.
    SetNumTableRows(panel, TESTP_TABLE, 31);
    GetNumTableRows(panel, TESTP_TABLE, rows);
    EXPECT_EQ(rows, 31);
}

// The text field gets a combo box around it but keeps its id, so programs go on using the same
// calls for its value, events and visibility.
TEST_F(PanelTest, comboBoxOnTextFieldKeepsIdValueAndCommit) {
    ASSERT_EQ(Combo_NewComboBox(panel, TESTP_ADDRESS), 0);
    for (const char* address : {"10.0.0.1", "10.0.0.2", "sensor.local", "10.0.0.4"})
        Combo_InsertComboItem(panel, TESTP_ADDRESS, -1, address);
    // Index -1 adds at the end and 0 inserts at the front, which moves the four others up by one.
    // That is why the third name added is found at index 3 below.
    Combo_InsertComboItem(panel, TESTP_ADDRESS, 0, "first");
    int count = 0;
    Combo_GetItemCount(panel, TESTP_ADDRESS, count);
    EXPECT_EQ(count, 5);
    std::string text;
    GetCtrlVal(panel, TESTP_ADDRESS, text);
    EXPECT_EQ(text, "127.0.0.1") << "filling the list leaves the field alone";
    int index = -1;
    Combo_GetIndexFromValue(panel, TESTP_ADDRESS, "sensor.local", index);
    EXPECT_EQ(index, 3);
    // The whole text has to match: the beginning of an entry is not enough and gives -1.
    Combo_GetIndexFromValue(panel, TESTP_ADDRESS, "sensor", index);
    EXPECT_EQ(index, -1);
    // A count of -1 deletes from index 3 to the end, which takes two of the five entries. Deleting
    // one more at index 0 removes the inserted first, and the entry behind it moves to index 0.
    Combo_DeleteComboItem(panel, TESTP_ADDRESS, 3, -1);
    Combo_GetItemCount(panel, TESTP_ADDRESS, count);
    EXPECT_EQ(count, 3);
    Combo_DeleteComboItem(panel, TESTP_ADDRESS, 0, 1);
    Combo_GetValueFromIndex(panel, TESTP_ADDRESS, 0, text);
    EXPECT_EQ(text, "10.0.0.1");
    EXPECT_LT(Combo_GetValueFromIndex(panel, TESTP_ADDRESS, 5, text), 0);

    // The text need not be in the list, so the field still takes free input.
    SetCtrlVal(panel, TESTP_ADDRESS, "192.168.1.1");
    GetCtrlVal(panel, TESTP_ADDRESS, text);
    EXPECT_EQ(text, "192.168.1.1");
    EXPECT_TRUE(Events().empty());

    // Typing an address that is in the list and pressing Enter commits once.
    auto* edit = ctrlAs<QLineEdit>(TESTP_ADDRESS);
    edit->selectAll();
    // A listed text could be reported both as a chosen entry and as a finished edit; the user must
    // see one commit for it.
    typeInto(edit, "10.0.0.2");
    EXPECT_EQ(EventsOf(TESTP_ADDRESS), std::vector<int>{EVENT_COMMIT});
    // Picking an entry commits it.
    Events().clear();
    auto* combo = qobject_cast<QComboBox*>(edit->parentWidget());
    ASSERT_NE(combo, nullptr);
    // Two entries are left. The program selects the second, which commits nothing, and the Up key
    // then moves to the first, which is the one commit expected.
    combo->setCurrentIndex(1);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(EventsOf(TESTP_ADDRESS), std::vector<int>{EVENT_COMMIT});
    GetCtrlVal(panel, TESTP_ADDRESS, text);
    EXPECT_EQ(text, "10.0.0.1");

    // The arrow belongs to the combo box and not to the line edit, so a right click there has to
    // be led to the same control id.
    QTest::mouseClick(combo, Qt::RightButton, Qt::NoModifier, QPoint(combo->width() - 5, 5)); // its arrow
    EXPECT_EQ(EventsOf(TESTP_ADDRESS).back(), EVENT_RIGHT_CLICK);
    // Hiding goes through the combo box call and showing through the general attribute; both must
    // act on the box as a whole and not just on the line edit in it.
    Combo_SetVisible(panel, TESTP_ADDRESS, 0);
    EXPECT_FALSE(combo->isVisible());
    SetCtrlAttribute(panel, TESTP_ADDRESS, ATTR_VISIBLE, 1);
    EXPECT_TRUE(combo->isVisible());
    // A button has no text field to build on and is refused.
    EXPECT_LT(Combo_NewComboBox(panel, TESTP_BUTTON), 0);
}

} // namespace
