// SPDX-License-Identifier: Apache-2.0
// The operator program in-process, reaching the simulated sensor through a running hue3-bridge's
// engineering port, over a sensor the bridge reaches by TCP or by the paced pseudo-terminal: what
// the program does and reports is what it does on a direct line.
#include "common/core/transport.h"
#include "engineeringtestsupport.h"
#include "link/linkerrors.h"
#include "link/portholder.h"
#include "modbustestsupport.h"
#include "rte/core/comports.h"
#include "rte/core/eventloop.h"
#include "tests/scope/voruvfixture.h"
#include "tests/support/simline.h"

#include <set>

namespace {

using namespace hue3::bridgetest;

// Counts the frames the polling loop shows, through the program's own per-frame hook.
struct ShownFrames {
    static inline void (*program)() = nullptr;
    static inline int count = 0;
    static void Hook() {
        program();
        ++count;
    }
};

class EngineeringVoruvTest : public ThroughEngineeringPort<VoruvTest> {
protected:
    void SetUp() override {
        VoruvTest::SetUp();
        ShownFrames::program = Program().transactionHooks.showDataFrame;
        ShownFrames::count = 0;
        Program().transactionHooks.showDataFrame = ShownFrames::Hook;
    }
    // The frames of these orders the sensor received, in order: the bridge's own polls left out.
    std::vector<ReceivedFrame> framesOf(const std::set<uint16_t>& orders) const {
        std::vector<ReceivedFrame> out;
        for (const auto& f : sensor.received())
            if (orders.count(f.order)) out.push_back(f);
        return out;
    }
    int count(uint16_t order) const { return static_cast<int>(framesOf({order}).size()); }
};

TEST_P(EngineeringVoruvTest, startsConnectedWithTheSensorsVersionAndParameters) {
    EXPECT_EQ(text(PANEL_STATUS), sensor.versionText().substr(0, 48));
    const ImageWords ram = sensor.ram();
    EXPECT_EQ(value(PANEL_POWER), ram[0]);
    EXPECT_EQ(cell(PANEL_TEACHTABLE, 1, 1), ram[16]);
    EXPECT_EQ(cell(PGROUP_GROUPTABLE, 1, 31, panels.pgroup), ram[201]);
    EXPECT_TRUE(popups.popups().empty());
    EXPECT_TRUE(bridge.log().contains("s1 (") && bridge.log().contains("): engineering"));
    Client modbus(bridge.modbusPort);
    ASSERT_TRUE(modbus.connect());
    Block regs{};
    ASSERT_EQ(modbus.read(1, regs), 0);
    EXPECT_EQ(regs[kState], 4) << "engineering, while the program is connected";
}

TEST_P(EngineeringVoruvTest, sendToEepromReachesTheSensorByteForByte) {
    enter(PANEL_HOLD, 42);
    editCell(PANEL_TEACHTABLE, 2, 31, 4321);
    press(PANEL_EEPROM);
    press(PANEL_BUTTONSEND);
    WaitFor([&] { return framesOf({ORDER_PARA, ORDER_ROW, ORDER_STORE}).size() >= 33; }, 3.0);

    const auto frames = framesOf({ORDER_PARA, ORDER_ROW, ORDER_STORE});
    ASSERT_EQ(frames.size(), 33u);
    const uint16_t* image = Program().linkData.pp;
    const FrameReader::Frame first = ExpectedFrame(ORDER_PARA, image, 0, {});
    EXPECT_EQ(frames[0].bytes, first);
    for (int row = 0; row < 31; ++row) // words 7-15 of a row frame are what the order-1 frame left
        EXPECT_EQ(frames[1 + row].bytes, ExpectedFrame(ORDER_ROW, image, row, first)) << "row " << row;
    EXPECT_EQ(frames[32].bytes, ExpectedFrame(ORDER_STORE, image, 0, {}));
    EXPECT_EQ(sensor.eeprom()[4], 42);
    EXPECT_EQ(sensor.eeprom()[16 + 6 * 30 + 1], 4321);
    EXPECT_TRUE(popups.popups().empty());
}

TEST_P(EngineeringVoruvTest, getLoadsWhatTheSensorHolds) {
    ImageWords image = sensor.ram();
    image[0] = image[0] == 321 ? 322 : 321;
    setSensorWords(image);
    press(PANEL_BUTTONGET);
    EXPECT_EQ(value(PANEL_POWER), image[0]);
    EXPECT_EQ(framesOf({ORDER_READ_RAM}).empty(), false);
    EXPECT_TRUE(popups.popups().empty());
}

TEST_P(EngineeringVoruvTest, goPollsOneExchangePerFrameWhileTheBridgeHoldsItsOwn) {
    Sleep(0.3); // the bridge polls at its pace before GO
    after(1500, [&] { press(PANEL_BUTTONSTOP); });
    sensor.clearReceived();
    press(PANEL_BUTTONGO);
    const int sensorFrames = count(ORDER_DATA);
    EXPECT_GE(ShownFrames::count, GetParam() == SensorLineKind::Tcp ? 25 : 15);
    // The bridge's polls on the line or waiting for it when GO's first request came, and the frame in
    // flight at STOP.
    EXPECT_LE(sensorFrames, ShownFrames::count + 3) << "one exchange per frame on the line, not two";
    EXPECT_TRUE(popups.popups().empty());
}

TEST_P(EngineeringVoruvTest, sensorSilentBehindTheBridgeIsATimeout) {
    server.setFaults(FaultPlan{.noAnswer = true});
    press(PANEL_BUTTONGET);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    ASSERT_EQ(popups.count(hue3::test::PopupRecord::Message), 1u);
    EXPECT_EQ(popups.last()->title, sensor.versionText().substr(0, 48));
}

INSTANTIATE_TEST_SUITE_P(Lines, EngineeringVoruvTest,
                         ::testing::Values(SensorLineKind::Tcp, SensorLineKind::Pty),
                         [](const auto& info) { return std::string(LineName(info.param)); });

// The bridge holds the serial port the program is told to open: the status says who has it.
class PortInUseTest : public VoruvTest {
protected:
    SimServerOptions serverOptions() override {
        SimServerOptions options;
        options.ptyPath = hue3::test::SimLinePath(dir);
        options.baud = 19200;
        return options;
    }
    void beforeStart() override {
        popups.queueConfirm(0);
        ASSERT_TRUE(bridge.start(SensorLineKey(SensorLineKind::Pty, 0, hue3::test::SimLinePath(dir))))
            << bridge.log().toStdString();
    }
    ProgramOptions startOptions() override {
        SetComPortDevice(1, hue3::test::SimLinePath(dir));
        ProgramOptions o;
        o.serialPort = 1;
        return o;
    }
    void TearDown() override {
        VoruvTest::TearDown();
        SetComPortDevice(1, "");
    }

    EngineeringBridge bridge;
};

TEST_F(PortInUseTest, statusNamesTheProgramThatHoldsThePort) {
    InitRS232();
    EXPECT_EQ(text(PANEL_STATUS),
              "Cannot open port (in use by hue3-bridge, PID " + std::to_string(bridge.process.pid()) + ")");
    bridge.process.terminate();
    EXPECT_EQ(OpenErrorText(SensorLine::SerialLine(hue3::test::SimLinePath(dir)), RS_CANNOT_OPEN_PORT),
              "Cannot open port")
        << "nobody holds it: the plain text";
}

} // namespace
