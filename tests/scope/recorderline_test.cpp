// SPDX-License-Identifier: Apache-2.0
// The recorder's exchanges on the line, over loopback TCP and over a pseudo-terminal paced at 19200
// baud: the manual mode polls at GO's pace, a recording's period is its interval plus the exchange,
// and a frame taken one word out of place (its rest coming late) never reaches the record file.
#include "tests/scope/recorderfixture.h"

#include "common/core/transport.h"
#include "rte/core/comports.h"
#include "rte/core/eventloop.h"
#include "tests/support/simline.h"

#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

using hue3::test::PopupRecord;

enum class Line { Tcp, Pty };

constexpr int kBaud = 19200;
constexpr double kPollPause = 0.050;

class RecorderLineTest : public RecorderTest, public ::testing::WithParamInterface<Line> {
protected:
    bool pty() const { return GetParam() == Line::Pty; }

    SimServerOptions serverOptions() override {
        if (!pty()) return RecorderTest::serverOptions();
        SimServerOptions options;
        options.ptyPath = hue3::test::SimLinePath(dir);
        options.baud = kBaud;
        return options;
    }
    ProgramOptions startOptions() override {
        if (!pty()) return RecorderTest::startOptions();
        SetComPortDevice(1, hue3::test::SimLinePath(dir));
        ProgramOptions o;
        o.serialPort = 1;
        return o;
    }
    void TearDown() override {
        RecorderTest::TearDown();
        SetComPortDevice(1, "");
    }

    // An order-19 request and its answer on the wire; nothing on TCP.
    double wireSeconds() const { return pty() ? (kFrameBytes + kDataBytes) * 10.0 / kBaud : 0.0; }

    // When the sensor received each order-19 request, on this thread's clock: looked at every
    // millisecond while the recorder serves events.
    struct RequestTimes {
        std::vector<double> at;
        QTimer look;
    };
    void watchRequests(RequestTimes& times) {
        times.look.setTimerType(Qt::PreciseTimer);
        QObject::connect(&times.look, &QTimer::timeout, [this, &times] {
            const int seen = recordRequests();
            while (static_cast<int>(times.at.size()) < seen)
                times.at.push_back(Timer());
        });
        times.look.start(1);
    }

    std::string timeLeft() { return text(RECP_DISPTIMELEFT, panels.recp); }
    std::string timeCaption() {
        std::string caption;
        GetCtrlAttribute(panels.recp, RECP_DISPDAYS, ATTR_LABEL_TEXT, caption);
        return caption;
    }
};

TEST_P(RecorderLineTest, manualModePollsAtTheGoPace) {
    chooseMode(RECORD_MANUAL_MODE);
    constexpr double kSeconds = 1.5;
    int first = 0, last = 0;
    after(250, [&] { first = recordRequests(); });
    after(static_cast<int>((0.25 + kSeconds) * 1000), [&] {
        last = recordRequests();
        press(RECP_BUTTONSTOPPOLLING, panels.recp);
    });
    press(RECP_BUTTONSTARTPOLLING, panels.recp);
    EXPECT_EQ(popups.count(PopupRecord::Message), 0u);
    // GO's pace: a 50 ms pause and the exchange. A busy machine may cost a little of it; a wait
    // behind each answer costs three times the pause.
    const double pace = kSeconds / (kPollPause + wireSeconds());
    EXPECT_GE(last - first, 0.8 * pace) << "requests in " << kSeconds << " s, at most " << pace;
    EXPECT_LE(last - first, pace + 1) << "the pause is kept";
}

TEST_P(RecorderLineTest, recordingPeriodIsTheIntervalPlusTheExchange) {
    const std::string file = path("period.dat");
    selectFile(VAL_NEW_FILE_SELECTED, file);
    setRecording(1, 4);
    RequestTimes times;
    watchRequests(times);
    struct Shown {
        int recordSeconds = -1;
        std::string caption, timeLeft;
    };
    Shown before{recp(RECP_DISPSECONDS), timeCaption(), timeLeft()};
    Shown during;
    after(1500, [&] { during = {recp(RECP_DISPSECONDS), timeCaption(), timeLeft()}; });
    startRecord();
    times.look.stop();

    ASSERT_EQ(times.at.size(), 4u);
    EXPECT_EQ(lines(file).size(), 5u);
    for (std::size_t k = 1; k < times.at.size(); ++k) {
        const double beyond = times.at[k] - times.at[k - 1] - 1.0 - wireSeconds();
        // The goal is 20 ms; the look at the requests may be a few milliseconds late on a busy machine.
        EXPECT_LT(beyond, 0.035) << "period " << k;
    }

    // The record time is what the settings give (4 x 1 s) before, during and after; the time left
    // counts down in its own display while the recording runs.
    const Shown afterwards{recp(RECP_DISPSECONDS), timeCaption(), timeLeft()};
    for (const Shown& s : {before, during, afterwards}) {
        EXPECT_EQ(s.recordSeconds, 4);
        EXPECT_EQ(s.caption, "RECORD TIME");
    }
    EXPECT_EQ(before.timeLeft, "");
    EXPECT_EQ(during.timeLeft, "0 d 0 h 0 min 3 s");
    EXPECT_EQ(afterwards.timeLeft, "");
}

// The sensor sends two junk bytes before each recorder frame and holds its last two bytes back:
// the frame is complete at its count one word out of place, and its rest comes within the interval.
TEST_P(RecorderLineTest, aFrameShiftedByALateTailIsNeverRecorded) {
    for (int tailMs : {100, 300, 700}) {
        SCOPED_TRACE(tailMs);
        const std::string file = path(("shifted-" + std::to_string(tailMs) + ".dat").c_str());
        selectFile(VAL_NEW_FILE_SELECTED, file);
        setRecording(1, 2);
        server.setFaults(
            FaultPlan{.junkBefore = 2, .lateTailBytes = 2, .lateTailMs = tailMs, .onlyOrder = ORDER_RECORD});
        popups.clear();
        sensor.clearReceived();
        startRecord();
        server.setFaults(FaultPlan{});

        EXPECT_EQ(lines(file), std::vector<std::string>{kHeader}) << "no line of a shifted frame";
        EXPECT_EQ(recp(RECP_DISPRECORDEDVALUES), 0);
        EXPECT_EQ(recordRequests(), 1) << "the recording ended at the shifted frame";
        EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
        const auto texts = messageTexts(); // the file warning, the report, "File has been saved!"
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[1], std::string(Program().linkData.version) + "|" + InfoTimeoutVer);
        EXPECT_EQ(texts[2], kFileSaved);
        // What is still on its way is not the next recording's frame.
        DelayWithEvents(0.3);
    }
}

TEST_P(RecorderLineTest, aManualRecordOfAShiftedFrameWritesNothing) {
    const std::string file = path("manual-shifted.dat");
    selectFile(VAL_NEW_FILE_SELECTED, file);
    chooseMode(RECORD_MANUAL_MODE);
    server.setFaults(
        FaultPlan{.junkBefore = 2, .lateTailBytes = 2, .lateTailMs = 100, .onlyOrder = ORDER_RECORD});
    popups.clear();
    // MANUAL RECORD as soon as the first frame is shown, long before its rest comes.
    bool pressed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pressed || recp(RECP_DISPRED) == 0) return;
        pressed = true;
        press(RECP_BUTTONMANUALRECORD, panels.recp);
    });
    watch.start(1);
    after(2000, [&] { press(RECP_BUTTONSTOPPOLLING, panels.recp); });
    press(RECP_BUTTONSTARTPOLLING, panels.recp);
    watch.stop();
    server.setFaults(FaultPlan{});

    EXPECT_TRUE(pressed) << "a frame was shown";
    EXPECT_EQ(lines(file), std::vector<std::string>{kHeader});
    EXPECT_EQ(recp(RECP_DISPRECORDEDVALUES), 0);
    EXPECT_EQ(shell.recorderRun, 0);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{std::string(Program().linkData.version) + "|" + InfoTimeoutVer})
        << "one fault, one report";
}

INSTANTIATE_TEST_SUITE_P(Lines, RecorderLineTest, ::testing::Values(Line::Tcp, Line::Pty),
                         [](const ::testing::TestParamInfo<Line>& info) {
                             return std::string(info.param == Line::Tcp ? "Tcp" : "Pty");
                         });

} // namespace
