// SPDX-License-Identifier: Apache-2.0
#include "common/core/transport.h"
#include "tests/scope/voruvfixture.h"

#include "common/connection.h"
#include "common/core/programstate.h"
#include "rte/core/comports.h"
#include "rte/eventloop.h"
#include "tests/support/simline.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

using hue3::test::PopupRecord;

// Runs the real program against a simulated sensor, over TCP or a pseudo-terminal, and checks what
// the panel shows, what the sensor received and which popups came up. Fixture hooks (beforeStart,
// serverOptions, startOptions) shape the sensor image, the line and the start options, so a test
// body begins with the program already started. The bodies then press controls and compare the
// panel, Program() and the sensor's words. Popups and received frames pile up, so many tests clear
// them just before the step they count. COM port devices are set outside the fixture object, so
// the serial fixtures reset them on teardown. The controls listed here are dimmed during a
// transfer.
constexpr int kBusyGroup[] = {PANEL_CALCMODE,   PANEL_BUTTONSEND,       PANEL_BUTTONGET,       PANEL_BUTTONGO,
                              PANEL_BUTTONZOOM, PANEL_BUTTONAUTOADJUST, PANEL_BUTTONRESETTABLE};

// ---------------------------------------------------------------------------------------------
class StartupTest : public VoruvTest {
protected:
    // Changes the sensor's image before the program reads it, so both odd words arrive through the
    // normal start-up read. The other words keep the simulator's own values.
    void beforeStart() override {
        ImageWords image = sensor.ram();
        image[6] = 40;    // more active colours than the table has
        image[14] = 1234; // a word the program does not interpret
        setSensorWords(image);
    }
};

TEST_F(StartupTest, connectsShowsVersionAndLoadsTheSensorsParameters) {
    // The status display takes at most the first 48 characters of the version text; a shorter text
    // is compared whole.
    EXPECT_EQ(text(PANEL_STATUS), sensor.versionText().substr(0, 48));
    EXPECT_EQ(text(INTERFACEP_STATUS, panels.interfacepanel), text(PANEL_STATUS));
    const ImageWords ram = sensor.ram();
    EXPECT_EQ(value(PANEL_POWER), ram[0]);
    // The sensor holds 40, but the panel is limited to the table's 31 rows.
    EXPECT_EQ(value(PANEL_MAXCOLNO), 31);
    EXPECT_EQ(cell(PANEL_TEACHTABLE, 1, 1), ram[16]);
    // Row r of the teach table starts at word 16 + 6 * r, counted from 0, and cells are addressed
    // as column, then row, counted from 1. Column 5 of row 31 is therefore word 16 + 180 + 4 =
    // 200. The sixth word of that row, 201, is its group, which the group table shows in the next
    // check.
    EXPECT_EQ(cell(PANEL_TEACHTABLE, 5, 31), ram[16 + 6 * 30 + 4]);
    EXPECT_EQ(cell(PGROUP_GROUPTABLE, 1, 31, panels.pgroup), ram[201]);
    EXPECT_TRUE(popups.popups().empty());
    SavePanelImage(panels.panel,
                   (QCoreApplication::applicationDirPath() + "/voruv_main_panel.png").toStdString());
}

TEST_F(StartupTest, uninterpretedWordComesBackUnchangedThroughSend) {
    // Word 14 counted from 0 is the fifteenth word, carried in frei15 from the read to the next
    // send.
    EXPECT_EQ(Program().paramVars.frei15, 1234);
    press(PANEL_BUTTONSEND);
    EXPECT_EQ(sensor.ram()[14], 1234);
    // The limit reaches the sensor too: the 40 it started with is overwritten by the 31 taken from
    // the panel.
    EXPECT_EQ(sensor.ram()[6], 31);
}

// ---------------------------------------------------------------------------------------------
using SendTest = VoruvTest;

// Compares the raw frames with ones built from the program's own image, after checking that this
// image holds the two values just typed. Without that check, a SEND that ignored the panel could
// still produce matching frames.
TEST_F(SendTest, sendToRamWritesOrderOneThenEveryRowAsTheCodecBuildsThem) {
    enter(PANEL_AVERAGE, 777); // no callback reaction: SEND still takes it from the panel
    editCell(PANEL_TEACHTABLE, 2, 31, 4321);
    const double start = Timer();
    press(PANEL_BUTTONSEND);
    EXPECT_GE(Timer() - start, 0.5) << "the busy state holds for half a second after a send";

    const auto frames = sensor.received();
    // One parameter frame and 31 row frames, whatever the number of active colours.
    ASSERT_EQ(frames.size(), 32u);
    const uint16_t* image = Program().linkData.pp;
    EXPECT_EQ(image[2], 777);
    // Column 2 of row 31 is word 16 + 180 + 1 = 197.
    EXPECT_EQ(image[16 + 6 * 30 + 1], 4321);
    FrameReader::Frame previous{};
    // The order-1 frame is built on a zeroed one and then serves as the base for all 31 row
    // frames. It is not advanced in the loop, because the bytes a row frame leaves alone still
    // come from order 1.
    previous = ExpectedFrame(ORDER_PARA, image, 0, previous);
    EXPECT_EQ(frames[0].bytes, previous);
    for (int row = 0; row < 31; ++row) {
        // Bytes 18-35 of a row frame still hold what the order-1 frame left there.
        EXPECT_EQ(frames[1 + row].bytes, ExpectedFrame(ORDER_ROW, image, row, previous)) << "row " << row;
    }
    EXPECT_EQ(sensor.ram()[2], 777);
}

// The same 32 frames as for RAM, followed by one store order, make 33. The store has to come last,
// as it makes the sensor keep what the earlier frames wrote to its RAM.
TEST_F(SendTest, sendToEepromEndsWithTheStoreOrder) {
    press(PANEL_EEPROM);
    press(PANEL_BUTTONSEND);
    const auto orders = receivedOrders();
    ASSERT_EQ(orders.size(), 33u);
    EXPECT_EQ(orders.front(), ORDER_PARA);
    EXPECT_EQ(orders.back(), ORDER_STORE);
    EXPECT_EQ(sensor.received().back().bytes, ExpectedFrame(ORDER_STORE, Program().linkData.pp, 0, {}));
    EXPECT_EQ(sensor.eeprom()[0], sensor.ram()[0]);
}

// Losing the connection and sending without one are reported separately. The first popup is
// checked and cleared, so the single popup counted later belongs to SEND alone, although 32 frames
// were due.
TEST_F(SendTest, failedWriteStopsTheSendAtThatFrameWithOneReport) {
    server.stop(); // the sensor goes away: the program sees the connection closed
    WaitFor([] { return LinkClosed(); }, 2.0);
    ASSERT_EQ(popups.count(PopupRecord::Message), 1u);
    EXPECT_EQ(popups.last()->text, "Server has closed connection!");
    EXPECT_EQ(text(PANEL_STATUS), "INTERFACE CLOSED") << "the status says so at once";
    popups.clear();

    press(PANEL_BUTTONSEND);
    EXPECT_EQ(text(PANEL_STATUS), "INTERFACE CLOSED");
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->title, std::string(Program().linkData.version));
    // The report is one text made of two parts: the time-out message, then the note that not
    // everything was sent.
    EXPECT_EQ(popups.last()->text, std::string(InfoTimeoutVer) + InfoNotAllSent);
    // The early end of the send must still release the controls it had dimmed.
    for (int control : kBusyGroup)
        EXPECT_EQ(attribute(control, ATTR_DIMMED), 0);
}

// ---------------------------------------------------------------------------------------------
using GetTest = VoruvTest;

// GET does not return until its time-out, so the dimmed state can be seen only from a callback
// that fires while the press is still running. The callback collects the values, and they are
// checked after GET has returned.
TEST_F(GetTest, timeoutLeavesPanelAndVariablesAsTheyWereAndUndimsTheBusyGroup) {
    enter(PANEL_POWER, 123);
    const uint16_t averageBefore = Program().paramVars.average;
    server.setFaults(FaultPlan{.noAnswer = true});
    std::vector<int> dimmedDuring;
    after(500, [&] {
        for (int control : kBusyGroup)
            dimmedDuring.push_back(attribute(control, ATTR_DIMMED));
    });
    press(PANEL_BUTTONGET);

    // One entry of 1 per control. If the callback had not run during GET, the list would be empty
    // and this would fail.
    EXPECT_EQ(dimmedDuring, std::vector<int>(std::size(kBusyGroup), 1));
    for (int control : kBusyGroup)
        EXPECT_EQ(attribute(control, ATTR_DIMMED), 0);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    EXPECT_EQ(value(PANEL_POWER), 123);
    EXPECT_EQ(Program().paramVars.average, averageBefore);
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->text, InfoTimeoutVer);
    // A single request: the time-out does not lead to a second try.
    EXPECT_EQ(receivedOrders(), std::vector<uint16_t>{ORDER_READ_RAM});
}

// With one byte missing the answer never becomes complete, and the part that did arrive must not
// reach the panel: the 321 typed before stays.
TEST_F(GetTest, shortAnswerIsATimeout) {
    enter(PANEL_POWER, 321);
    server.setFaults(FaultPlan{.shortBy = 1});
    press(PANEL_BUTTONGET);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    EXPECT_EQ(value(PANEL_POWER), 321);
}

// The 5 typed first is there to be replaced by the EEPROM's first word. The EEPROM switch changes
// the order sent, and one read order is enough.
TEST_F(GetTest, getFromEepromReadsOrderFourIntoThePanel) {
    enter(PANEL_POWER, 5);
    press(PANEL_EEPROM);
    press(PANEL_BUTTONGET);
    EXPECT_EQ(receivedOrders(), std::vector<uint16_t>{ORDER_READ_EEPROM});
    EXPECT_EQ(value(PANEL_POWER), sensor.eeprom()[0]);
}

// ---------------------------------------------------------------------------------------------
// No sensor at start-up, on either line: the TCP connect is refused, or the COM port's device is not
// there. The connection check still runs and fails.
class NoSensorTest : public VoruvTest, public ::testing::WithParamInterface<bool> {
protected:
    // The test parameter: true for TCP, false for the COM port.
    bool overTcp() const { return GetParam(); }
    ProgramOptions startOptions() override {
        ProgramOptions o;
        if (overTcp()) {
            o.tcpHost = "127.0.0.1";
            o.tcpPort = "1"; // nothing listens there
        } else {
            // Nothing exists under this name in the test's directory, so opening port 4 fails.
            SetComPortDevice(4, dir.filePath("gone").toStdString());
            o.serialPort = 4;
        }
        return o;
    }
    // The base class finishes first, and the device of port 4 is reset after it, so that the port
    // does not keep pointing into this test's directory.
    void TearDown() override {
        VoruvTest::TearDown();
        SetComPortDevice(4, "");
    }
};

// Both lines must end in the same state: time-out on the main panel, failure on the interface
// panel, ACCEPT dimmed, link closed. They differ in where the open error appears, a popup for TCP
// and none for the COM port.
TEST_P(NoSensorTest, startupEndsWithTimeoutAndConnectionFailure) {
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    EXPECT_EQ(text(INTERFACEP_STATUS, panels.interfacepanel), "CONNECTION FAILURE");
    EXPECT_EQ(attribute(INTERFACEP_BUTTONACCEPT, ATTR_DIMMED, panels.interfacepanel), 1);
    EXPECT_TRUE(LinkClosed());
    if (overTcp()) {
        ASSERT_EQ(popups.popups().size(), 1u) << "the connect failure only; the check itself adds no popup";
        EXPECT_EQ(popups.last()->title, "TCP Client");
        EXPECT_EQ(popups.last()->text, "UnableToEstablishConnection");
    } else {
        EXPECT_TRUE(popups.popups().empty()) << "the open error is shown in the status display";
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, NoSensorTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Tcp" : "Serial");
                         });

// ---------------------------------------------------------------------------------------------
// TRY TO CONNECT with settings that cannot be opened: the open error shows first (the RS-232 text in
// the status display, the TCP text in its popup), then the connection check fails as with a silent
// sensor; the next exchange reports its time-out and reaches no sensor.
struct FailedOpenCase {
    // Becomes the end of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    int protocol;
    const char* portText; // TCP: the port number field
    const char* openText;
};

class FailedOpenTest : public VoruvTest, public ::testing::WithParamInterface<FailedOpenCase> {
protected:
    // The hook is put back before the base class tears down, while Program() still refers to this
    // test's program and before any further status text could reach the recorder.
    void TearDown() override {
        Program().linkHooks.showStatus = shown;
        VoruvTest::TearDown();
        SetComPortDevice(4, "");
    }
    // Every text of the status display, in order.
    static void RecordStatus(const char* text) {
        // The text is copied into the list and then passed on to the saved hook. Without the
        // second call the status display would not change, and the checks on PANEL_STATUS would
        // fail.
        statusTexts.push_back(text);
        shown(text);
    }
    // The hook is a plain function pointer, so the recorder has no object to work on and its data
    // must be static. Static data outlives a test case, which is why the list is cleared before
    // each use.
    static inline std::vector<std::string> statusTexts;
    static inline void (*shown)(const char*) = nullptr;
};

// Both cases fill in the COM port and the port number; the chosen protocol decides which one is
// used.
TEST_P(FailedOpenTest, checkStillRunsAndFailsAfterTheOpenError) {
    const FailedOpenCase& c = GetParam();
    const int ip = panels.interfacepanel;
    SetComPortDevice(4, dir.filePath("gone").toStdString());
    press(PANEL_BUTTONCONNECT);
    choose(INTERFACEP_PROTOCOL, c.protocol, ip);
    SetCtrlVal(ip, INTERFACEP_COMPORT, 4);
    SetCtrlVal(ip, INTERFACEP_PORTNUMBER, c.portText);
    // The real hook must be saved before the recorder replaces it, since the recorder calls it.
    // This happens after the panel was opened and the protocol chosen, so the list holds the texts
    // of the connection attempt alone.
    shown = Program().linkHooks.showStatus;
    statusTexts.clear();
    Program().linkHooks.showStatus = RecordStatus;
    sensor.clearReceived();
    press(INTERFACEP_BUTTONTRYTOCONNECT, ip);

    const bool serial = c.protocol == PROTOCOL_RS232;
    // On TCP the open error goes to a popup, so the status display gets just the time-out of the
    // check.
    const std::vector<std::string> expected =
        serial ? std::vector<std::string>{c.openText, "TIMEOUT"} : std::vector<std::string>{"TIMEOUT"};
    EXPECT_EQ(statusTexts, expected);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    EXPECT_EQ(text(INTERFACEP_STATUS, ip), "CONNECTION FAILURE");
    EXPECT_EQ(attribute(INTERFACEP_BUTTONACCEPT, ATTR_DIMMED, ip), 1);
    if (serial) {
        EXPECT_TRUE(popups.popups().empty());
    } else {
        ASSERT_EQ(popups.popups().size(), 1u);
        EXPECT_EQ(popups.last()->title, "TCP Client");
        EXPECT_EQ(popups.last()->text, c.openText);
    }

    popups.clear();
    // The settings that failed stay in force after the panel is closed. GET therefore runs into
    // the time-out, and does not fall back on the connection the program had at the start.
    PanelWindow(ip)->close();
    press(PANEL_BUTTONGET);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->text, InfoTimeoutVer);
    EXPECT_TRUE(sensor.received().empty()) << "nothing reached the sensor";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FailedOpenTest,
    ::testing::Values(FailedOpenCase{"Serial", PROTOCOL_RS232, "", "No serial port found"},
                      FailedOpenCase{"Tcp", PROTOCOL_TCPIP, "1", "UnableToEstablishConnection"}),
    [](const ::testing::TestParamInfo<FailedOpenCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
using InterfacePanelTest = VoruvTest;

TEST_F(InterfacePanelTest, acceptIsUndimmedOnlyByASuccessfulCheck) {
    const int ip = panels.interfacepanel;
    press(PANEL_BUTTONCONNECT);
    EXPECT_EQ(attribute(INTERFACEP_BUTTONACCEPT, ATTR_DIMMED, ip), 1);
    press(INTERFACEP_BUTTONTRYTOCONNECT, ip);
    EXPECT_EQ(attribute(INTERFACEP_BUTTONACCEPT, ATTR_DIMMED, ip), 0);
    // Changing a setting after a successful check dims ACCEPT again, so settings that have not
    // been checked cannot be accepted.
    choose(INTERFACEP_COMPORT, 3, ip);
    EXPECT_EQ(attribute(INTERFACEP_BUTTONACCEPT, ATTR_DIMMED, ip), 1);
}

// With FILE chosen as the target, the check still asks the sensor for its version and then for its
// RAM. The user's choice must be in force again afterwards, which the target check confirms.
TEST_F(InterfacePanelTest, connectionCheckWithFileChosenReadsTheParametersFromRam) {
    press(PANEL_FILE);
    press(PANEL_BUTTONCONNECT);
    press(INTERFACEP_BUTTONTRYTOCONNECT, panels.interfacepanel);
    EXPECT_EQ(receivedOrders(), (std::vector<uint16_t>{ORDER_VERSION, ORDER_READ_RAM}));
    EXPECT_EQ(Program().transactionState.target, DATFILE);
    EXPECT_TRUE(popups.popups().empty());
}

TEST_F(InterfacePanelTest, discardAfterAFailedAttemptReconnectsWithTheOldSettingsAndHides) {
    const int ip = panels.interfacepanel;
    press(PANEL_BUTTONCONNECT);
    SetCtrlVal(ip, INTERFACEP_PORTNUMBER, "abc");
    press(INTERFACEP_BUTTONTRYTOCONNECT, ip);
    // Text that is not a number gives port 0, which the connect refuses as an invalid parameter.
    EXPECT_EQ(Program().linkSettings.portNum, 0);
    EXPECT_EQ(text(INTERFACEP_STATUS, ip), "CONNECTION FAILURE");
    ASSERT_FALSE(popups.popups().empty());
    EXPECT_EQ(popups.popups().front().title, "TCP Client");
    EXPECT_EQ(popups.popups().front().text, "InvalidParameter");

    // Cleared so that the orders counted below are those of DISCARD: it connects again, asks for
    // the version and reads the RAM.
    sensor.clearReceived();
    press(INTERFACEP_BUTTONDISCARD, ip);
    EXPECT_EQ(text(INTERFACEP_PORTNUMBER, ip), std::to_string(server.tcpPort()));
    EXPECT_EQ(text(PANEL_STATUS), sensor.versionText().substr(0, 48));
    EXPECT_EQ(receivedOrders(), (std::vector<uint16_t>{ORDER_VERSION, ORDER_READ_RAM}));
    EXPECT_FALSE(PanelWindow(ip)->isVisible());
}

// A connection attempt on RS-232 leaves the TCP connection open: switching the selector back to
// TCP/IP uses it again, without a connect.
TEST_F(InterfacePanelTest, tcpConnectionStaysWhileOnSerialAndIsUsedOnTheWayBack) {
    const int ip = panels.interfacepanel;
    SetComPortDevice(4, dir.filePath("gone").toStdString());
    press(PANEL_BUTTONCONNECT);
    choose(INTERFACEP_PROTOCOL, PROTOCOL_RS232, ip);
    SetCtrlVal(ip, INTERFACEP_COMPORT, 4);
    press(INTERFACEP_BUTTONTRYTOCONNECT, ip);
    EXPECT_EQ(text(INTERFACEP_STATUS, ip), "CONNECTION FAILURE");
    PanelWindow(ip)->close();
    popups.clear();
    sensor.clearReceived();
    // The TCP connection is still open here, so an empty list of received frames shows that GET
    // used the serial line.
    press(PANEL_BUTTONGET);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT") << "the serial line is in force";
    EXPECT_TRUE(sensor.received().empty());

    // Picks a value that differs from the sensor's: 101 if it holds 100, otherwise 100. The match
    // at the end can then come only from a GET that really read the sensor.
    const int power = sensor.ram()[0] == 100 ? 101 : 100;
    enter(PANEL_POWER, power);
    // Cleared before the switch back, so the final check also covers it: a connect error raised by
    // choosing TCP/IP would be found.
    popups.clear();
    press(PANEL_BUTTONCONNECT);
    choose(INTERFACEP_PROTOCOL, PROTOCOL_TCPIP, ip);
    PanelWindow(ip)->close();
    press(PANEL_BUTTONGET);
    EXPECT_EQ(receivedOrders(), std::vector<uint16_t>{ORDER_READ_RAM}) << "on the TCP connection kept";
    EXPECT_EQ(value(PANEL_POWER), sensor.ram()[0]);
    EXPECT_TRUE(popups.popups().empty());
    SetComPortDevice(4, "");
}

TEST_F(InterfacePanelTest, committedAddressGoesToTheTopOfTheHistoryFile) {
    const int ip = panels.interfacepanel;
    auto* edit = qobject_cast<QLineEdit*>(widget(ip, INTERFACEP_IPADDRESS));
    ASSERT_NE(edit, nullptr);
    // The typed characters replace the selected text, and Return commits the address. Real key
    // events are used so that the field reacts as it does to a user.
    edit->selectAll();
    QTest::keyClicks(edit, "sensor-a.local");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(std::string(Program().linkSettings.ipBuf), "sensor-a.local");
    QFile file(dir.filePath("IPComboBoxHue3v60.ipa"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // One record in the file: 100 bytes for the address and two for the line end. The 14
    // characters typed here fill just the start of it.
    ASSERT_EQ(bytes.size(), 102);
    EXPECT_TRUE(bytes.startsWith("sensor-a.local"));
    EXPECT_EQ(bytes.right(2), "\r\n");
    int count = 0;
    Combo_GetItemCount(ip, INTERFACEP_IPADDRESS, count);
    EXPECT_EQ(count, 1);
}

// ---------------------------------------------------------------------------------------------
// The same program over RS-232: COM port 1 reaches the simulated sensor's pseudo-terminal, paced at
// 19200 baud like a real line.
class SerialTest : public VoruvTest {
protected:
    virtual int baud() const { return 19200; }
    virtual int comport() const { return 1; }
    SimServerOptions serverOptions() override {
        SimServerOptions options;
        // The simulator offers its pseudo-terminal under this path, and startOptions gives the
        // same path to the COM port. The two must agree, or the program would find no sensor.
        options.ptyPath = hue3::test::SimLinePath(dir);
        options.baud = baud();
        return options;
    }
    ProgramOptions startOptions() override {
        // The device must be known before the options are used, because the program opens the port
        // as it starts.
        SetComPortDevice(comport(), hue3::test::SimLinePath(dir));
        ProgramOptions o;
        o.serialPort = comport();
        return o;
    }
    void TearDown() override {
        VoruvTest::TearDown();
        SetComPortDevice(comport(), "");
    }
};

TEST_F(SerialTest, startsConnectedAndSendsToEepromOverThePacedLine) {
    EXPECT_EQ(text(PANEL_STATUS), sensor.versionText().substr(0, 48));
    EXPECT_EQ(value(PANEL_POWER), sensor.ram()[0]);
    EXPECT_EQ(attribute(PANEL_DISPCOMPORT, ATTR_VISIBLE), 1);
    EXPECT_EQ(attribute(PANEL_DISPIPADDRESS, ATTR_VISIBLE), 0);

    enter(PANEL_HOLD, 42);
    press(PANEL_EEPROM);
    press(PANEL_BUTTONSEND);
    // The frames leave at the line rate; the sensor has them all within the half-second hold.
    WaitFor([&] { return sensor.received().size() >= 33; }, 1.0);
    const auto orders = receivedOrders();
    ASSERT_EQ(orders.size(), 33u);
    EXPECT_EQ(orders.back(), ORDER_STORE);
    // HOLD is word 4. Finding 42 in the EEPROM shows that the store order took effect after the
    // parameter frame had arrived.
    EXPECT_EQ(sensor.eeprom()[4], 42);
}

// The protocol selector is in force at once: switched to TCP/IP and the interface panel closed by
// its close box, the program is on TCP/IP without a TCP connection, and GO fails with the time-out
// report (nothing speaks of a connection never made); back on RS-232, the serial line is still open.
TEST_F(SerialTest, protocolChosenIsInForceAtOnce) {
    const int ip = panels.interfacepanel;
    press(PANEL_BUTTONCONNECT);
    choose(INTERFACEP_PROTOCOL, PROTOCOL_TCPIP, ip);
    ASSERT_EQ(Program().linkSettings.comprotocol, PROTOCOL_TCPIP);
    PanelWindow(ip)->close();
    popups.clear();
    sensor.clearReceived();
    // Ends GO in case it does poll. The limit of 0.5 s below is shorter than these 600 ms, so a GO
    // that ended only through STOP would fail the test.
    after(600, [&] { press(PANEL_BUTTONSTOP); });
    const double t0 = Timer();
    press(PANEL_BUTTONGO);
    EXPECT_LT(Timer() - t0, 0.5) << "nothing to wait for";
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->title, std::string(Program().linkData.version));
    EXPECT_EQ(popups.last()->text, InfoTimeoutVer);
    EXPECT_TRUE(sensor.received().empty()) << "GO polled on the serial line";

    press(PANEL_BUTTONCONNECT);
    choose(INTERFACEP_PROTOCOL, PROTOCOL_RS232, ip);
    PanelWindow(ip)->close();
    popups.clear();
    after(600, [&] { press(PANEL_BUTTONSTOP); });
    // Nothing reconnects here: choosing RS-232 again is enough for GO to poll until STOP is
    // pressed, with no popup.
    press(PANEL_BUTTONGO);
    EXPECT_TRUE(popups.popups().empty());
    EXPECT_GE(receivedOrders().size(), 3u) << "GO polled on the serial line";
}

// --serial with the highest number the command line takes: the COM port selector holds it, so the
// program connects on that port, never on COM1 in its place.
class HighComPortTest : public SerialTest {
protected:
    // The base class asks comport() for the device, the start option and the reset on teardown, so
    // this one override moves all three to the highest port.
    int comport() const override { return kMaxComPort; }
};

TEST_F(HighComPortTest, startsOnThatPortAndTheSelectorHoldsEveryNumberWithItsDevice) {
    EXPECT_EQ(text(PANEL_STATUS), sensor.versionText().substr(0, 48));
    EXPECT_EQ(Program().linkSettings.comport, kMaxComPort);
    EXPECT_EQ(text(PANEL_DISPCOMPORT), std::to_string(kMaxComPort));

    const int ip = panels.interfacepanel;
    auto* ring = qobject_cast<QComboBox*>(widget(ip, INTERFACEP_COMPORT));
    ASSERT_NE(ring, nullptr);
    // The selector has one entry per port number from 1 to kMaxComPort, labelled with the number
    // and, in brackets, the device behind it.
    ASSERT_EQ(ring->count(), kMaxComPort);
    EXPECT_EQ(ring->currentText().toStdString(),
              "COM" + std::to_string(kMaxComPort) + "  (" + hue3::test::SimLinePath(dir) + ")");
    // The highest port was checked above; these are samples from the rest of the range. SetCtrlVal
    // returns 0 on success, so a number missing from the selector stops the test here.
    for (int port : {1, 16, 17, 100, kMaxComPort - 1}) {
        ASSERT_EQ(SetCtrlVal(ip, INTERFACEP_COMPORT, port), 0) << port;
        EXPECT_EQ(value(INTERFACEP_COMPORT, ip), port);
        EXPECT_EQ(ring->currentText().toStdString(),
                  "COM" + std::to_string(port) + "  (" + ComPortDevice(port) + ")");
    }
}

// An unpaced line hands over a whole answer at once, so a byte too many is in the queue when it is read.
class FastSerialTest : public SerialTest {
protected:
    int baud() const override { return 0; }
};

TEST_F(FastSerialTest, answerWithOneByteTooManyIsATimeout) {
    enter(PANEL_POWER, 77);
    server.setFaults(FaultPlan{.extraBytes = 1});
    press(PANEL_BUTTONGET);
    // The count of bytes still to read goes below zero when the queue holds more than was asked
    // for: one byte too many gives -1. Such an answer is rejected whole, so the 77 stays on the
    // panel.
    EXPECT_EQ(Program().linkExchange.bytesToRead, -1);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    EXPECT_EQ(value(PANEL_POWER), 77);
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->text, InfoTimeoutVer);
}

// ---------------------------------------------------------------------------------------------
using ShutdownTest = VoruvTest;

// GO's press returns only when polling ends, so both actions are queued before the event loop
// starts. The close then arrives while GO is still running inside that loop, and has to end the
// polling as well as the loop itself.
TEST_F(ShutdownTest, closingTheMainPanelWhileGoPollsEndsTheLoopAndTheEventLoop) {
    after(0, [&] { press(PANEL_BUTTONGO); });
    after(400, [&] { PanelWindow(panels.panel)->close(); });
    const double start = Timer();
    const int code = RunUserInterface();
    EXPECT_EQ(code, 0);
    EXPECT_LT(Timer() - start, 2.0);
    EXPECT_EQ(Program().transactionState.poll, 0);
    // At least three orders show that GO really was polling when the panel was closed.
    EXPECT_GT(receivedOrders().size(), 2u);
    ShutdownVoruv();
    EXPECT_TRUE(LinkClosed());
    EXPECT_TRUE(popups.popups().empty());
}

} // namespace

namespace {

// Works without the fixture, which would start the program successfully. It makes its own program
// state current and needs a Qt application before the start is tried. The callback registry is
// cleared before and after, so nothing registered carries over between tests.
TEST(VoruvStart, missingResourceFileEndsTheStartWithoutAWindow) {
    ProgramState program;
    const CurrentProgram current(program);
    hue3::test::EnsureQtApp();
    ClearCallbackRegistry();
    EXPECT_EQ(StartVoruv("/nonexistent/Hue3-Voruv V60.uir", ProgramOptions{}), -1);
    // On failure the panel variable holds the error code in place of a panel handle.
    EXPECT_EQ(panels.panel, UIE_NO_RESOURCE_FILE);
    // Widgets of earlier tests may still exist, so the check is that none is visible, not that
    // there are none.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible());
    ClearCallbackRegistry();
}

} // namespace
