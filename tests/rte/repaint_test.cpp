// SPDX-License-Identifier: Apache-2.0
// What a live loop costs on the screen: a program write that changes nothing repaints nothing, a
// moved graph cursor repaints its lines and not the whole graph, and a loop that polls faster than
// the screen draws at most one frame per refresh, the last one included.
#include "recorder.h"
#include "rte/controls/chartbase.h"
#include "rte/controls/graph.h"
#include "rte/controls/graphcontrol.h"
#include "rte/core/displaypacer.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "testpanels.h"
#include "tests/support/paintwatch.h"
#include "tests/support/qtapp.h"

#include <QImage>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

namespace {

using hue3::test::PaintWatch;

class RepaintTest : public hue3::test::QtAppTest {
protected:
    void SetUp() override {
        QtAppTest::SetUp();
        hue3::test::RegisterRecorders();
        panel = loadPanel("Hue3 Test.uir", TESTP);
        ASSERT_GT(panel, 0);
        DisplayPanel(panel);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(PanelWindow(panel)));
        settle();
    }
    // Lets every pending repaint happen.
    static void settle() { QTest::qWait(30); }

    int panel = 0;
};

using Value = std::variant<int, std::string>;

int Write(int panel, int control, const Value& v) {
    if (const int* n = std::get_if<int>(&v)) return SetCtrlVal(panel, control, *n);
    return SetCtrlVal(panel, control, std::get<std::string>(v));
}

TEST_F(RepaintTest, aWriteOfTheShownValueRepaintsNothingAndAnotherValueRepaints) {
    const struct {
        const char* kind;
        int control;
        Value shown, other;
    } cases[] = {
        {"readout", TESTP_READOUT, 1234, 56789},
        {"readout text", TESTP_TEXTMSG, std::string("TIMEOUT"), std::string("V6.0")},
        {"bar", TESTP_BAR, 100, 3000},
        {"light", TESTP_LED, 1, 0},
        {"colour patch", TESTP_PATCH, 0xFF8000, 0x0080FF},
        {"numeric", TESTP_NUMERIC, 7, 8},
        {"string", TESTP_STRING, std::string("abc"), std::string("abd")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget* w = ControlWidget(panel, c.control);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(Write(panel, c.control, c.shown), 0);
        settle();
        PaintWatch watch(w);
        ASSERT_EQ(Write(panel, c.control, c.shown), 0);
        settle();
        EXPECT_EQ(watch.paints, 0);
        ASSERT_EQ(Write(panel, c.control, c.other), 0);
        settle();
        EXPECT_GE(watch.paints, 1);
    }
}

TEST_F(RepaintTest, aBarRepaintsWhenItsChunkMovesAPixelAndTakesEveryValue) {
    // 4095 counts over about 220 pixels: about 19 counts a pixel.
    QWidget* bar = ControlWidget(panel, TESTP_BAR);
    SetCtrlVal(panel, TESTP_BAR, 2000);
    settle();
    PaintWatch watch(bar);
    int value = 0;
    for (int v : {2001, 2002, 2001}) {
        SetCtrlVal(panel, TESTP_BAR, v);
        settle();
        GetCtrlVal(panel, TESTP_BAR, value);
        EXPECT_EQ(value, v);
    }
    EXPECT_EQ(watch.paints, 0);
    // Small steps add up: the chunk grows by a pixel once they cross one.
    for (int v = 2002; v <= 2100; ++v)
        SetCtrlVal(panel, TESTP_BAR, v);
    settle();
    EXPECT_GE(watch.paints, 1);
    // A new range keeps the value written last, and the bar draws it.
    SetCtrlVal(panel, TESTP_BAR, 2101);
    ASSERT_EQ(SetCtrlAttribute(panel, TESTP_BAR, ATTR_MAX_VALUE, 2200), 0);
    GetCtrlVal(panel, TESTP_BAR, value);
    EXPECT_EQ(value, 2101);
    EXPECT_EQ(static_cast<QProgressBar*>(bar)->value(), 2101);
}

TEST_F(RepaintTest, aCursorLeftInPlaceRepaintsNothingAndAMovedOneOnlyItsLines) {
    auto* graph = qobject_cast<GraphControl*>(ControlWidget(panel, TESTP_GRAPH));
    ASSERT_NE(graph, nullptr);
    SetAxisScalingMode(panel, TESTP_GRAPH, VAL_X_AXIS, VAL_MANUAL, 0, 100);
    SetAxisScalingMode(panel, TESTP_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, 0, 100);
    SetGraphCursor(panel, TESTP_GRAPH, 1, 20, 20);
    settle();
    PaintWatch watch(graph);
    SetGraphCursor(panel, TESTP_GRAPH, 1, 20, 20);
    settle();
    EXPECT_EQ(watch.paints, 0);

    SetGraphCursor(panel, TESTP_GRAPH, 1, 30, 30);
    settle();
    ASSERT_GE(watch.paints, 1);
    // The lines through the old and the new place are repainted; a point on neither is not.
    EXPECT_TRUE(watch.lastRegion.contains(graph->toPixel(20, 70).toPoint()));
    EXPECT_TRUE(watch.lastRegion.contains(graph->toPixel(70, 30).toPoint()));
    EXPECT_FALSE(watch.lastRegion.contains(graph->toPixel(70, 70).toPoint()));
    EXPECT_FALSE(watch.lastRegion.contains(graph->toPixel(80, 5).toPoint()));
}

TEST_F(RepaintTest, aCursorMovedStripByStripLeavesThePixelsOfAWholeRepaint) {
    // Each move repaints only the strips under the old and the new lines: after a walk across the
    // plot, over a grid and a curve, the window shows what painting the graph whole gives.
    auto* graph = qobject_cast<GraphControl*>(ControlWidget(panel, TESTP_GRAPH));
    ASSERT_NE(graph, nullptr);
    SetAxisScalingMode(panel, TESTP_GRAPH, VAL_X_AXIS, VAL_MANUAL, 0, 100);
    SetAxisScalingMode(panel, TESTP_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, 0, 100);
    const double x[] = {0, 50, 100};
    const double y[] = {100, 10, 60};
    PlotXY(panel, TESTP_GRAPH, x, y, 3, 0x208020);
    // The last steps are a pixel or two: old and new lines side by side, more pieces than strips.
    for (double at : {10.0, 12.5, 37.0, 90.0, 99.9, 0.0, 55.5, 56.0, 56.4}) {
        SetGraphCursor(panel, TESTP_GRAPH, 1, at, 100.0 - at);
        settle();
    }
    const QImage shown =
        graph->screen()
            ->grabWindow(graph->window()->winId(), graph->mapTo(graph->window(), QPoint()).x(),
                         graph->mapTo(graph->window(), QPoint()).y(), graph->width(), graph->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    const QImage whole = graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    int differing = 0;
    for (int row = 0; row < whole.height(); ++row)
        for (int col = 0; col < whole.width(); ++col)
            differing += shown.pixel(col, row) != whole.pixel(col, row);
    EXPECT_EQ(differing, 0);
    // The mark and both lines are there, at the last place.
    const QPoint p = graph->toPixel(56.4, 43.6).toPoint();
    EXPECT_NE(whole.pixel(p.x(), graph->plotRect().top() + 1),
              whole.pixel(p.x() + 3, graph->plotRect().top() + 1));
}

qint64 Area(const QRect& r) {
    return static_cast<qint64>(r.width()) * r.height();
}

// What a chart repaints for a region of many pieces: a few strips that hold every piece and stay
// thin, not the bounding rectangle of the plot (a copy of the whole picture on every frame).
TEST(FewStripsTest, piecesAreMergedIntoFewThinStrips) {
    QRegion cursorMoved; // a crosshair moved by two pixels, as a live frame leaves it
    for (const QRect& r :
         {QRect(407, 26, 3, 420), QRect(411, 26, 3, 420), QRect(401, 446, 15, 4), QRect(401, 450, 19, 2),
          QRect(61, 452, 481, 3), QRect(401, 455, 19, 1), QRect(61, 456, 481, 3), QRect(401, 459, 19, 2),
          QRect(405, 461, 15, 4), QRect(407, 465, 3, 75), QRect(411, 465, 3, 75)})
        cursorMoved += r;
    QRegion uncovered; // a window uncovered in many small pieces
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            uncovered += QRect(20 * i, 20 * j, 10, 10);
    const QRegion fewPieces = QRegion(10, 10, 5, 100) + QRegion(0, 50, 200, 3);
    const struct {
        const char* name;
        QRegion region;
        int most;
        double mostAreaFactor; // of the strips' area against the region's
        int strips;            // how many; 0: not checked
    } cases[] = {
        {"a moved cursor", cursorMoved, 8, 1.5, 0},
        {"no more pieces than strips", fewPieces, 8, 1.0, fewPieces.rectCount()},
        {"very many pieces", uncovered, 8, 4.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QRect> strips = hue3::FewStrips(c.region, c.most);
        EXPECT_LE(strips.size(), c.most);
        if (c.strips > 0) {
            EXPECT_EQ(strips.size(), c.strips);
        }
        qint64 regionArea = 0, stripsArea = 0;
        for (const QRect& piece : c.region) {
            regionArea += Area(piece);
            EXPECT_TRUE(std::any_of(strips.begin(), strips.end(), [&](const QRect& s) {
                return s.contains(piece);
            })) << "a piece left out";
        }
        for (const QRect& s : strips)
            stripsArea += Area(s);
        EXPECT_LE(static_cast<double>(stripsArea), c.mostAreaFactor * static_cast<double>(regionArea));
    }
}

TEST(DisplayPacerTest, drawsAtMostOneFramePerIntervalAndHoldsBackTheRest) {
    // Frames 4 ms apart against an interval of 10 ms: drawn at 0, 12, 24 (each the first frame at
    // least 10 ms after the last drawn one), the others held back.
    hue3::DisplayPacer pacer(0.010);
    const struct {
        double at;
        bool drawn;
    } frames[] = {{0.000, true},  {0.004, false}, {0.008, false}, {0.012, true},
                  {0.016, false}, {0.020, false}, {0.024, true},  {0.028, false}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.at);
        EXPECT_EQ(pacer.frameArrived(f.at), f.drawn);
    }
    // The loop ends on a held-back frame: it is handed out once, to be drawn.
    EXPECT_TRUE(pacer.takeHeldFrame());
    EXPECT_FALSE(pacer.takeHeldFrame());
}

TEST(DisplayPacerTest, aLoopEndingOnADrawnFrameHoldsNothingBack) {
    hue3::DisplayPacer pacer(0.010);
    EXPECT_TRUE(pacer.frameArrived(1.000));
    EXPECT_FALSE(pacer.takeHeldFrame());
    EXPECT_FALSE(pacer.frameArrived(1.005));
    EXPECT_TRUE(pacer.frameArrived(1.015)); // drawn: nothing is held back any more
    EXPECT_FALSE(pacer.takeHeldFrame());
}

} // namespace
