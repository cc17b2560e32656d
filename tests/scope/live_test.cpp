// SPDX-License-Identifier: Apache-2.0
// GO, STOP and what every data frame shows: readouts, colour patch, output lights, the intensity
// window and the two 100-frame chart histories.
#include "tests/scope/voruvfixture.h"
#include "tests/support/paintwatch.h"

#include "common/core/programstate.h"
#include "rte/controls/graph.h"
#include "rte/controls/stripchartcontrol.h"
#include "rte/eventloop.h"
#include "scope/live/livedisplay.h"
#include "scope/params/paramtransfer.h"

#include <QEvent>
#include <QObject>
#include <QTimer>

#include <array>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using hue3::test::PopupRecord;

// Controls that must be dimmed while GO polls and usable again when polling ends, however it
// ended. STOP is left out because it has to stay usable during polling.
constexpr int kBusyGroup[] = {PANEL_CALCMODE,   PANEL_BUTTONSEND,       PANEL_BUTTONGET,       PANEL_BUTTONGO,
                              PANEL_BUTTONZOOM, PANEL_BUTTONAUTOADJUST, PANEL_BUTTONRESETTABLE};
constexpr int kOutputLights[] = {PANEL_OUT0, PANEL_OUT1, PANEL_OUT2, PANEL_OUT3, PANEL_OUT4}; // weights 1..16

using Words = std::array<uint16_t, kDataWords>;

// Compares two frames field by field, so that a test can show that frameVars did not change
// between two moments.
bool operator==(const FrameVars& a, const FrameVars& b) {
    const auto fields = [](const FrameVars& f) {
        return std::tie(f.dataR, f.dataG, f.dataB, f.dataX, f.dataY, f.dataINT, f.dataCOL, f.dataTEMP,
                        f.dataGROUP, f.dataRGB);
    };
    return fields(a) == fields(b);
}

// Watches the frames the polling loop shows, through the program's own per-frame hook, and can act
// right after a given one (between two exchanges, where the loop serves other callbacks).
struct FrameWatch {
    // The members are static because the hook is a plain function pointer and carries no object.
    // They therefore keep their values from one test to the next until SetUp resets them.
    static inline void (*program)() = nullptr;
    static inline int shown = 0;
    static inline std::vector<double> times;
    static inline int actAt = 0;
    static inline std::function<void()> action;

    static void Hook() {
        // The program's own display runs first, so an action already sees the controls and
        // frameVars of the frame it was set for. The count rises before it is compared, so the
        // first frame is number 1 and an actAt of 0 matches none.
        program();
        ++shown;
        times.push_back(Timer());
        if (shown == actAt && action) action();
    }
};

class LiveTest : public VoruvTest {
protected:
    // The chart tests count the zeros that stand before the first frames, so the histories must be
    // empty before the program starts, whatever ran earlier.
    void beforeStart() override {
        // What the program starts with: no frame yet, empty histories.
        charts = ChartHistories{};
        frameVars = FrameVars{};
    }

    void SetUp() override {
        VoruvTest::SetUp();
        // The program's function must be saved before Hook takes its place; if Hook itself were
        // saved here, it would call itself without end.
        FrameWatch::program = Program().transactionHooks.showDataFrame;
        FrameWatch::shown = 0;
        FrameWatch::times.clear();
        FrameWatch::actAt = 0;
        FrameWatch::action = nullptr;
        Program().transactionHooks.showDataFrame = FrameWatch::Hook;
    }

    // Actions and pending timers capture locals of the test body by reference, and those are gone
    // by now. Both are dropped before the base class takes the program down, when events could
    // still run them.
    void TearDown() override {
        FrameWatch::action = nullptr;
        guard.reset();
        VoruvTest::TearDown();
    }

    // One frame as the polling loop shows it.
    void showFrame(const Words& words) {
        // Puts the words where a received frame would lie and then runs the display steps in
        // order, without any exchange with the sensor. CopyDatatoVars has to come first because
        // the two steps after it work on the new values.
        std::copy(words.begin(), words.end(), Program().linkData.databuf);
        CopyDatatoVars();
        DisplayData();
        PlotData();
    }
    // Like after(), but dropped when the test ends, so a safety net that was not needed cannot fire
    // into the next test.
    void unlessDoneAfter(int ms, std::function<void()> action) {
        // The guard is the timer's context object: once it is destroyed, Qt drops the call.
        QTimer::singleShot(ms, guard.get(), std::move(action));
    }
    // Frames are counted from the start of the test. There is one slot, so a second call replaces
    // the action set before. Set it before pressing GO, as that press returns only when polling
    // has ended.
    void afterFrame(int n, std::function<void()> action) {
        FrameWatch::actAt = n;
        FrameWatch::action = std::move(action);
    }

    // Counts only the data requests among the orders the simulated sensor received; comparing the
    // result with FrameWatch::shown tells whether every request led to a shown frame.
    int dataRequests() {
        int n = 0;
        for (uint16_t order : receivedOrders())
            n += order == ORDER_DATA;
        return n;
    }
    // Builds a number from the five lights, each being 0 or 1: PANEL_OUT0 and PANEL_OUT2 lit give
    // 1 + 4 = 5.
    int lightMask() {
        int mask = 0;
        for (int bit = 0; bit < 5; ++bit)
            mask |= value(kOutputLights[bit]) << bit;
        return mask;
    }
    // The cast gives null when the control is no strip chart, and the tests use the result without
    // checking it, so pass only chart controls.
    StripChartControl* chart(int control) {
        return qobject_cast<StripChartControl*>(widget(panels.panel, control));
    }
    std::unique_ptr<QObject> guard = std::make_unique<QObject>();

    // Point p (0 = oldest) of a history, three values.
    static std::array<double, 3> point(const double (&history)[framelogic::kHistoryValues], int p) {
        // The three values of a point lie side by side: point 0 is at indices 0 to 2, and point
        // 99, the newest, at 297 to 299.
        return {history[3 * p], history[3 * p + 1], history[3 * p + 2]};
    }
    static std::array<double, 3> newest(const double (&history)[framelogic::kHistoryValues]) {
        return point(history, framelogic::kHistoryPoints - 1);
    }
};

// ---------------------------------------------------------------------------------------------
// One frame, shown directly.

TEST_F(LiveTest, frameWordsAreShownAsReceivedAndThePatchIsTheColourDividedBySixteen) {
    const struct {
        const char* name;
        // Words not listed in a case are zero. For the low values the patch is 100/16 = 6, 200/16
        // = 12 and 300/16 = 18, hence 0x060C12. For the implausible ones 5000/16 = 312 and 4096/16
        // = 256 are both held at 255, hence 0xFF01FF.
        Words words;
        int patch;
        int bars[3];
    } cases[] = {
        {"low values", {100, 200, 300, 1, 2, 3, 4, 0, 0, 0, 20, 1}, 0x060C12, {100, 200, 300}},
        // Above the 12-bit range: readouts as received, bars full, patch channels at most 255.
        {"implausible values",
         {5000, 16, 4096, 65535, 4096, 9999, 40, 0, 0, 0, 200, 99, 1, 2, 3, 4},
         0xFF01FF,
         {4095, 16, 4095}},
        {"patch example",
         {4095, 2048, 0, 1000, 2000, 3000, 7, 11, 12, 13, 35, 4, 0, 0, 0, 0},
         0xFF8000,
         {4095, 2048, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showFrame(c.words);
        // Pairs each readout with the index of its word in the frame. Words 7 to 9 have no readout
        // in this list, so the temperature and group follow at 10 and 11.
        const std::pair<int, int> readouts[] = {
            {PANEL_DISPRED, 0}, {PANEL_DISPGREEN, 1}, {PANEL_DISPBLUE, 2},
            {PANEL_DISPX, 3},   {PANEL_DISPY, 4},     {PANEL_DISPINT, 5},
            {PANEL_DISPCOL, 6}, {PANEL_DISPTEMP, 10}, {PANEL_DISPGROUP, 11},
        };
        for (const auto& [control, word] : readouts)
            EXPECT_EQ(value(control), c.words[word]) << "word " << word;
        EXPECT_EQ(value(PANEL_BARRED), c.bars[0]);
        EXPECT_EQ(value(PANEL_BARGREEN), c.bars[1]);
        EXPECT_EQ(value(PANEL_BARBLUE), c.bars[2]);
        EXPECT_EQ(value(PANEL_COLORPATCH), c.patch);
        EXPECT_EQ(frameVars.dataRGB, c.patch);
    }

    // Words 12-15 belong to nobody.
    Words words = cases[2].words;
    // frameVars still holds the last case, and the next frame differs from it only in words 12 to
    // 15. Equality afterwards therefore shows that these four words reach no field.
    const FrameVars before = frameVars;
    words[12] = words[13] = words[14] = words[15] = 0xFFFF;
    showFrame(words);
    EXPECT_TRUE(before == frameVars);
    EXPECT_EQ(value(PANEL_DISPTEMP), 35);
}

TEST_F(LiveTest, outputLightsShowTheColourNumberBitByBitOnlyInEvalmodeThree) {
    choose(PANEL_EVALMODE, 3);
    const struct {
        uint16_t colourNumber;
        int lit; // bit 0 = weight 1
    } cases[] = {{255, 0b11111}, {5, 0b00101}, {0, 0}, {31, 0b11111}, {16, 0b10000}, {10, 0b01010}};
    for (const auto& c : cases) {
        // Only word 6, the colour number, matters here; the words left out are zero. Number 10 is
        // 8 + 2 and lights the second and fourth light, while 255 is above 31 and lights all five.
        showFrame({0, 0, 0, 0, 0, 0, c.colourNumber});
        EXPECT_EQ(lightMask(), c.lit) << "C-No " << c.colourNumber;
        EXPECT_EQ(value(PANEL_DISPCOL), c.colourNumber);
    }

    // Leaves the lights at 5 before the mode changes. A following 255 would light all five if it
    // were still applied, so a mask of 5 proves they were not touched, while the readout goes on
    // following the frame.
    showFrame({0, 0, 0, 0, 0, 0, 5});
    choose(PANEL_EVALMODE, 0);
    showFrame({0, 0, 0, 0, 0, 0, 255});
    EXPECT_EQ(lightMask(), 0b00101) << "other modes leave the lights alone";
    EXPECT_EQ(value(PANEL_DISPCOL), 255);
}

TEST_F(LiveTest, intensityWindowOfTheChosenTeachRowIsCappedAndFlooredOnlyForTheIntChart) {
    // Fills every teach row with 500 and 50, so that reading a wrong row would give limits of 550
    // and 450, which no case expects. Column 4 holds the intensity and column 5 the tolerance.
    for (int row = 1; row <= 31; ++row) {
        SetTableCellVal(panels.panel, PANEL_TEACHTABLE, 4, row, 500);
        SetTableCellVal(panels.panel, PANEL_TEACHTABLE, 5, row, 50);
    }
    const struct {
        const char* name;
        int source, no, intensity, tolerance;
        double hi, lo;
    } cases[] = {
        {"4095 cap", 2, 0, 4000, 200, 4095, 3800}, {"0 floor", 2, 3, 100, 200, 300, 0},
        {"inside", 2, 12, 2000, 100, 2100, 1900},  {"No. 30 reads the last row", 2, 30, 3000, 10, 3010, 2990},
        {"colour plane", 0, 0, 4000, 200, 0, 0},   {"R,G,B chart", 1, 0, 4000, 200, 0, 0},
    };
    uint16_t intensity = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Number n is kept in table row n + 1, so No. 0 reads row 1 and No. 30 reads row 31.
        SetTableCellVal(panels.panel, PANEL_TEACHTABLE, 4, c.no + 1, c.intensity);
        SetTableCellVal(panels.panel, PANEL_TEACHTABLE, 5, c.no + 1, c.tolerance);
        enter(PANEL_NO, c.no);
        choose(PANEL_SOURCE, c.source);
        // The intensity rises with every case, starting at 101, so the newest point cannot be
        // mistaken for one left by the case before.
        showFrame({0, 0, 0, 0, 0, ++intensity});
        // The intensity is recorded in every SOURCE setting, but outside the INT chart both limits
        // are stored as 0.
        EXPECT_EQ(newest(charts.inthist), (std::array<double, 3>{double(intensity), c.hi, c.lo}));
        if (c.source == 2) {
            StripChartControl* intChart = chart(PANEL_GRAPHINT);
            EXPECT_EQ(intChart->valueAt(0, 99), intensity);
            EXPECT_EQ(intChart->valueAt(1, 99), c.hi);
            EXPECT_EQ(intChart->valueAt(2, 99), c.lo);
        }
        // Puts the filler values back, so that this row is a wrong row again for the cases that
        // follow.
        SetTableCellVal(panels.panel, PANEL_TEACHTABLE, 4, c.no + 1, 500);
        SetTableCellVal(panels.panel, PANEL_TEACHTABLE, 5, c.no + 1, 50);
    }
}

TEST_F(LiveTest, chartsShowTheLatestHundredFramesWithTheFramesTakenWhileHidden) {
    // Colour plane: the live point is the cursor, the charts are not drawn.
    choose(PANEL_SOURCE, 0);
    // Red and intensity carry the frame number, green and blue the same number plus 1000 and 2000,
    // so every chart point can be traced to its frame and channel.
    for (uint16_t f = 1; f <= 10; ++f)
        showFrame({f, uint16_t(f + 1000), uint16_t(f + 2000), 1000, 2000, f});
    double x = 0, y = 0;
    GetGraphCursor(panels.panel, PANEL_GRAPHDATA1, 1, x, y);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 2000);
    EXPECT_EQ(chart(PANEL_GRAPHRGB)->pointCount(), 0);
    EXPECT_EQ(chart(PANEL_GRAPHINT)->pointCount(), 0);

    // The first plot of the R,G,B chart: 100 points, all zero but the 11 frames since start.
    choose(PANEL_SOURCE, 1);
    showFrame({11, 1011, 2011, 0, 0, 11});
    StripChartControl* rgb = chart(PANEL_GRAPHRGB);
    ASSERT_EQ(rgb->pointCount(), 100);
    // Eleven frames fill the points 89 to 99, as frame f stands at 88 + f. Point 88 is the last
    // one still zero.
    EXPECT_EQ(rgb->valueAt(0, 88), 0);
    for (int f = 1; f <= 11; ++f) {
        EXPECT_EQ(rgb->valueAt(0, 88 + f), f);
        EXPECT_EQ(rgb->valueAt(1, 88 + f), 1000 + f);
        EXPECT_EQ(rgb->valueAt(2, 88 + f), 2000 + f);
    }

    // After 150 frames the zeros have scrolled out: frames 51 to 150, oldest at the left.
    for (uint16_t f = 12; f <= 150; ++f)
        showFrame({f, 0, 0, 0, 0, f});
    ASSERT_EQ(rgb->pointCount(), 100);
    EXPECT_EQ(rgb->valueAt(0, 0), 51);
    EXPECT_EQ(rgb->valueAt(0, 99), 150);
    EXPECT_EQ(point(charts.rgbhist, 0)[0], 51);

    // The INT chart's limits are 0 for the frames taken before SOURCE was on INT.
    SetTableCellVal(panels.panel, PANEL_TEACHTABLE, 4, 1, 1000);
    // Row 1 belongs to No. 0 and gives the window 1000 ± 100, so frame 151 gets the limits 1100
    // and 900. Frame 150, one point to the left, was taken with SOURCE on R,G,B and keeps its
    // zeros.
    SetTableCellVal(panels.panel, PANEL_TEACHTABLE, 5, 1, 100);
    enter(PANEL_NO, 0);
    choose(PANEL_SOURCE, 2);
    showFrame({0, 0, 0, 0, 0, 151});
    StripChartControl* intChart = chart(PANEL_GRAPHINT);
    ASSERT_EQ(intChart->pointCount(), 100);
    EXPECT_EQ(intChart->valueAt(0, 98), 150);
    EXPECT_EQ(intChart->valueAt(1, 98), 0);
    EXPECT_EQ(intChart->valueAt(1, 99), 1100);
    EXPECT_EQ(intChart->valueAt(2, 99), 900);
}

// ---------------------------------------------------------------------------------------------
// The polling loop against the simulated sensor.

TEST_F(LiveTest, firstGoFillsTheNewestPointsOfTheHistoryAndKeepsTheBusyStateWhilePolling) {
    choose(PANEL_SOURCE, 1);
    std::vector<int> dimmedDuring;
    int stopDimmed = -1;
    // Both timers must be set before GO is pressed, because that press runs the polling loop and
    // returns only after STOP. The first looks at the controls in the middle of polling, the
    // second ends it.
    after(150, [&] {
        for (int control : kBusyGroup)
            dimmedDuring.push_back(attribute(control, ATTR_DIMMED));
        stopDimmed = attribute(PANEL_BUTTONSTOP, ATTR_DIMMED);
    });
    after(350, [&] { press(PANEL_BUTTONSTOP); });
    press(PANEL_BUTTONGO);

    EXPECT_EQ(dimmedDuring, std::vector<int>(std::size(kBusyGroup), 1));
    EXPECT_EQ(stopDimmed, 0);
    for (int control : kBusyGroup)
        EXPECT_EQ(attribute(control, ATTR_DIMMED), 0);
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_TRUE(popups.popups().empty());

    const int frames = FrameWatch::shown;
    ASSERT_GE(frames, 3);
    // Each request must have led to one shown frame, and the times check that two frames never
    // follow each other in less than 49 ms.
    EXPECT_EQ(dataRequests(), frames);
    for (std::size_t i = 1; i < FrameWatch::times.size(); ++i)
        EXPECT_GE(FrameWatch::times[i] - FrameWatch::times[i - 1], 0.049)
            << "frames " << i << " and " << i + 1;

    StripChartControl* rgb = chart(PANEL_GRAPHRGB);
    ASSERT_EQ(rgb->pointCount(), 100);
    // With 6 frames shown, for example, points 0 to 93 are still zero and 94 to 99 hold the
    // frames. The simulated sensor's red must not be zero for this to work.
    for (int p = 0; p < 100 - frames; ++p)
        EXPECT_EQ(rgb->valueAt(0, p), 0) << "point " << p;
    for (int p = 100 - frames; p < 100; ++p)
        EXPECT_GT(rgb->valueAt(0, p), 0) << "point " << p;
    EXPECT_EQ(rgb->valueAt(0, 99), value(PANEL_DISPRED));
    EXPECT_EQ(rgb->valueAt(2, 99), value(PANEL_DISPBLUE));
    EXPECT_EQ(value(PANEL_DISPTEMP), frameVars.dataTEMP);

    // The next GO continues from the history it left.
    const auto last = newest(charts.rgbhist);
    // The point that was newest moves left by one place for each new frame: after 2 more frames it
    // stands at point 97. Had GO cleared the history, it would not be found there.
    after(120, [&] { press(PANEL_BUTTONSTOP); });
    press(PANEL_BUTTONGO);
    const int more = FrameWatch::shown - frames;
    ASSERT_GE(more, 1);
    EXPECT_EQ(point(charts.rgbhist, 99 - more), last);
}

TEST_F(LiveTest, goPreparesTheToleranceGraphForTheCalculationMode) {
    const double x[] = {100, 200};
    const double y[] = {300, 400};
    const struct {
        int calcmode;
        // Mode 0 must end with exactly one plot on the tolerance graph and mode 1 with none,
        // although a plot is drawn before each GO.
        int plots;
    } cases[] = {{0, 1}, {1, 0}};
    for (const auto& c : cases) {
        SetCtrlVal(panels.panel, PANEL_CALCMODE, c.calcmode);
        SetCtrlAttribute(panels.panel, PANEL_GRAPHDATA2, ATTR_ZPLANE_POSITION, 0); // zoom graph open
        PlotXY(panels.panel, PANEL_GRAPHDATA1, x, y, 2, VAL_RED); // a taught colour drawn before
        after(100, [&] { press(PANEL_BUTTONSTOP); });
        press(PANEL_BUTTONGO);
        int plots = -1;
        GetGraphPlotCount(panels.panel, PANEL_GRAPHDATA1, plots);
        EXPECT_EQ(plots, c.plots) << "CALCMODE " << c.calcmode;
        EXPECT_EQ(Program().paramVars.calcmode, c.calcmode);
        // The zoom graph shares the place and goes behind: the later sibling is drawn on top.
        QWidget* tolerance = widget(panels.panel, PANEL_GRAPHDATA1);
        QWidget* zoom = widget(panels.panel, PANEL_GRAPHDATA2);
        ASSERT_EQ(tolerance->parent(), zoom->parent());
        const auto& siblings = tolerance->parent()->children();
        EXPECT_GT(siblings.indexOf(tolerance), siblings.indexOf(zoom));
    }
}

TEST_F(LiveTest, stopLetsTheFrameInFlightFinish) {
    // Only the answers to data requests are held back, by 300 ms. STOP at 100 ms therefore falls
    // while the loop is waiting for the first answer.
    server.setFaults(FaultPlan{.delayMs = 300, .onlyOrder = ORDER_DATA});
    after(100, [&] { press(PANEL_BUTTONSTOP); });
    const double start = Timer();
    press(PANEL_BUTTONGO);
    const double elapsed = Timer() - start;

    EXPECT_EQ(dataRequests(), 1);
    EXPECT_EQ(FrameWatch::shown, 1) << "the frame requested before STOP is still shown";
    // The loop must wait out the delayed answer and then the 50 ms pause after the frame;
    // returning earlier would mean that STOP cut the exchange short.
    EXPECT_GE(elapsed, 0.3 + 0.05);
    EXPECT_LT(elapsed, 1.5);
    EXPECT_NE(newest(charts.rgbhist), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(value(PANEL_DISPRED), frameVars.dataR);
    EXPECT_TRUE(popups.popups().empty());
    for (int control : kBusyGroup)
        EXPECT_EQ(attribute(control, ATTR_DIMMED), 0);
}

TEST_F(LiveTest, sensorThatStopsAnsweringEndsGoAfterOneWaitWithOnePopup) {
    double silentFrom = 0;
    FrameVars lastShown;
    // The sensor falls silent right after the third frame is shown, so the fourth request is the
    // one that gets no answer. The copy of frameVars is taken at the same moment for the
    // comparison below.
    afterFrame(3, [&] {
        server.setFaults(FaultPlan{.noAnswer = true});
        silentFrom = Timer();
        lastShown = frameVars;
    });
    press(PANEL_BUTTONGO);
    const double waited = Timer() - silentFrom;

    // The bounds leave room for a single wait of about 3 s; a second attempt would go past the
    // upper one.
    EXPECT_GE(waited, 3.0);
    EXPECT_LT(waited, 3.6);
    EXPECT_EQ(dataRequests(), 4) << "no request after the one that timed out";
    EXPECT_EQ(FrameWatch::shown, 3);
    ASSERT_EQ(popups.count(PopupRecord::Message), 1u);
    EXPECT_EQ(popups.last()->title, std::string(Program().linkData.version));
    EXPECT_EQ(popups.last()->title, sensor.versionText().substr(0, 48));
    EXPECT_EQ(popups.last()->text, InfoTimeoutVer);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    EXPECT_TRUE(lastShown == frameVars) << "the displays keep the last frame";
    EXPECT_EQ(value(PANEL_DISPRED), lastShown.dataR);
    for (int control : kBusyGroup)
        EXPECT_EQ(attribute(control, ATTR_DIMMED), 0);
}

TEST_F(LiveTest, getBetweenTwoFramesEndsPollingAndLoadsTheSensorsParameters) {
    // Enters a value that differs from the sensor's own, so that finding the sensor's value in the
    // control at the end proves that it was loaded.
    enter(PANEL_POWER, sensor.ram()[0] == 100 ? 101 : 100);
    // GET is dimmed while GO polls; its command still ends the loop when it runs between two frames.
    afterFrame(3, [&] { after(0, [] { CBF_ButtonGet(panels.panel, PANEL_BUTTONGET, EVENT_COMMIT); }); });
    unlessDoneAfter(2000, [&] { press(PANEL_BUTTONSTOP); }); // only if GET failed to end the loop
    const double start = Timer();
    press(PANEL_BUTTONGO);

    // The limit lies below the 2 s of the safety STOP, so a loop ended only by that STOP fails
    // here.
    EXPECT_LT(Timer() - start, 1.5);
    // The parameter read must follow the third data request directly: no further frame is
    // requested once GET has run.
    EXPECT_EQ(receivedOrders(), (std::vector<uint16_t>{ORDER_DATA, ORDER_DATA, ORDER_DATA, ORDER_READ_RAM}));
    EXPECT_EQ(value(PANEL_POWER), sensor.ram()[0]);
    EXPECT_TRUE(popups.popups().empty());
}

TEST_F(LiveTest, openingTheInterfacePanelEndsPolling) {
    after(200, [&] { press(PANEL_BUTTONCONNECT); });
    unlessDoneAfter(2000,
                    [&] { press(PANEL_BUTTONSTOP); }); // only if opening the panel failed to end the loop
    const double start = Timer();
    press(PANEL_BUTTONGO);

    EXPECT_LT(Timer() - start, 1.5);
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_TRUE(PanelWindow(panels.interfacepanel)->isVisible());
    // Every request was followed by its shown frame, so opening the panel did not discard one that
    // was under way.
    EXPECT_EQ(dataRequests(), FrameWatch::shown);
    for (int control : kBusyGroup)
        EXPECT_EQ(attribute(control, ATTR_DIMMED), 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// What a frame costs the panel.

// Counts the relayouts that are asked for anywhere in the program.
class LayoutRequestCounter : public QObject {
public:
    // A filter on the application object sees the events of all widgets before they are delivered.
    // It must be removed again when the counter goes, as the application lives longer.
    LayoutRequestCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~LayoutRequestCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int requests = 0;

protected:
    // Adds one for each layout request and returns false, so that every event still reaches its
    // receiver and the program behaves as it would without the counter.
    bool eventFilter(QObject*, QEvent* event) override {
        requests += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

TEST_F(LiveTest, framesOfEveryWidthChangeNoLayoutOfThePanel) {
    // From one digit to five in every readout and back, in each SOURCE view: the readouts keep
    // their size, so the panel is not laid out again.
    const Words narrow = {1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 8, 9};
    const Words wide = {4095, 4095, 4095, 65535, 65535, 65535, 255, 0, 0, 0, 65535, 65535};
    for (int source : {0, 1, 2}) {
        SCOPED_TRACE(source);
        choose(PANEL_SOURCE, source);
        // The change of SOURCE may itself ask for a new layout. The narrow frame and the short
        // wait let that finish before the counter exists, so only the later frames are counted.
        showFrame(narrow);
        DelayWithEvents(0.03);
        LayoutRequestCounter counter;
        // Goes from narrow to wide, back and to wide again, so growing and shrinking are both
        // covered. Layout requests arrive through the event loop, hence the wait after each frame.
        for (const Words& words : {wide, narrow, wide}) {
            showFrame(words);
            DelayWithEvents(0.03);
        }
        EXPECT_EQ(counter.requests, 0);
        EXPECT_EQ(value(PANEL_DISPX), 65535);
    }
}

TEST_F(LiveTest, aNewFrameRepaintsItsReadoutsAndBarsButNotTheBoxesBehindThem) {
    // The readouts and bars are marked opaque: a new value repaints them alone. Were the boxes behind
    // them repainted too, every frame would cost their rounded frames and backgrounds again.
    choose(PANEL_SOURCE, 1);
    const Words first = {100, 200, 300, 1, 2, 3, 4, 0, 0, 0, 20, 1};
    // Every readout and the three bars get a value different from the first frame, so each has a
    // reason to repaint.
    const Words second = {3000, 2500, 1500, 5, 6, 7, 5, 0, 0, 0, 21, 2};
    showFrame(first);
    // Lets the painting due from the SOURCE change and the first frame finish before the watches
    // are set up; otherwise it would be counted against the second frame.
    DelayWithEvents(0.03);
    QWidget* bar = ControlWidget(panels.panel, PANEL_BARRED);
    QWidget* readout = ControlWidget(panels.panel, PANEL_DISPTEMP);
    ASSERT_TRUE(bar && readout);
    // A hidden widget is not painted at all, so without this check the zero counts below would
    // prove nothing.
    ASSERT_TRUE(bar->isVisible() && readout->isVisible());
    std::vector<std::unique_ptr<hue3::test::PaintWatch>> behind;
    // Watches every ancestor of the bar up to the window, then those of the readout. An ancestor
    // shared by both may get two watches, which does no harm as each must stay at zero.
    for (QWidget* w = bar->parentWidget(); w; w = w->parentWidget())
        behind.push_back(std::make_unique<hue3::test::PaintWatch>(w));
    for (QWidget* w = readout->parentWidget(); w; w = w->parentWidget())
        if (w != bar->parentWidget()) behind.push_back(std::make_unique<hue3::test::PaintWatch>(w));
    hue3::test::PaintWatch barPaints(bar), readoutPaints(readout);

    showFrame(second);
    DelayWithEvents(0.03);
    // The bar and the readout must have been painted at least once, which shows that the second
    // frame was really drawn while the counts behind them stayed at zero.
    EXPECT_GE(barPaints.paints, 1);
    EXPECT_GE(readoutPaints.paints, 1);
    for (const auto& watch : behind)
        EXPECT_EQ(watch->paints, 0) << "repainted behind a bar or readout";
    EXPECT_EQ(value(PANEL_DISPTEMP), 21);
}
