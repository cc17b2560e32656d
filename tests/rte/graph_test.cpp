// SPDX-License-Identifier: Apache-2.0
// Graphs and strip charts as the programs use them: plots, arcs, cursors (also dragged by the user),
// axis ranges and points per screen; and a picture of the whole panel.
#include "recorder.h"
#include "rte/controls/graph.h"
#include "rte/controls/graphcontrol.h"
#include "rte/controls/stripchartcontrol.h"
#include "rte/eventloop.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "testpanels.h"
#include "tests/support/qtapp.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>

namespace {

using hue3::test::EventsOf;

class GraphTest : public hue3::test::QtAppTest {
protected:
    // The panel must be on the screen before a test starts: pixel positions and grabbed pictures
    // depend on the laid-out size of the controls, so the set-up waits until the window is
    // exposed.
    void SetUp() override {
        QtAppTest::SetUp();
        hue3::test::RegisterRecorders();
        panel = loadPanel("Hue3 Test.uir", TESTP);
        ASSERT_GT(panel, 0);
        DisplayPanel(panel);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(PanelWindow(panel)));
        graph = qobject_cast<GraphControl*>(ControlWidget(panel, TESTP_GRAPH));
        chart = qobject_cast<StripChartControl*>(ControlWidget(panel, TESTP_CHART));
        // The casts give null for a missing widget as well as for one of another class, so this
        // one check covers both.
        ASSERT_TRUE(graph && chart);
        // Whatever loading and showing the panel recorded is dropped, so that a test sees just the
        // events it causes.
        hue3::test::Events().clear();
    }

    // Mouse events as the window system delivers them, with the button held while moving.
    void mouse(QEvent::Type type, const QPointF& at, Qt::MouseButtons held) {
        // The event is sent and not posted: the graph has handled it when this returns, and a test
        // can read the cursor straight after a drag.
        QMouseEvent event(type, at, graph->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(graph, &event);
    }
    void drag(const QPointF& from, const QPointF& to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        // Qt reports the buttons still down after the event, so a release of the left button
        // carries none.
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    int panel = 0;
    GraphControl* graph = nullptr;
    StripChartControl* chart = nullptr;
};

// Point sets and arcs share one count and one series of handles, which are positive and grow with
// each plot. A handle is good for one deletion; using it again gives a negative result and leaves
// the count as it was.
TEST_F(GraphTest, plotsAreCountedAndDeletedOneOrAll) {
    const unsigned short x[] = {0, 4095}, y[] = {4095, 0};
    const double dx[] = {100, 200, 300}, dy[] = {100, 400, 900};
    const int border = PlotXY(panel, TESTP_GRAPH, x, y, 2, 0xa0a0a0);
    const int points = PlotXY(panel, TESTP_GRAPH, dx, dy, 3, 0xff0000, VAL_SOLID_CIRCLE);
    const int arc = PlotArc(panel, TESTP_GRAPH, 1000, 1000, 2000, 2000, 0, 360, 0x00ff00);
    EXPECT_GT(border, 0);
    EXPECT_GT(points, border);
    EXPECT_GT(arc, points);
    int count = 0;
    GetGraphPlotCount(panel, TESTP_GRAPH, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(DeleteGraphPlot(panel, TESTP_GRAPH, points), 0);
    EXPECT_LT(DeleteGraphPlot(panel, TESTP_GRAPH, points), 0) << "already gone";
    GetGraphPlotCount(panel, TESTP_GRAPH, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(DeleteGraphPlot(panel, TESTP_GRAPH, VAL_ALL_PLOTS), 0);
    GetGraphPlotCount(panel, TESTP_GRAPH, count);
    EXPECT_EQ(count, 0);
    EXPECT_LT(PlotXY(panel, TESTP_CHART, dx, dy, 3, 0), 0) << "a strip chart takes no point sets";
    EXPECT_TRUE(hue3::test::Events().empty());
}

// Whether the picture shows this colour at or right next to a point (lines are antialiased).
bool ShowsColor(const QImage& image, QPoint at, const QColor& color) {
    // Looks at the 3 by 3 pixels around the point and accepts a difference below 40 in each
    // channel: for pure blue, (39, 0, 216) still matches and (40, 0, 215) does not. The point
    // should lie at least one pixel inside the picture.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            if (std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 &&
                std::abs(c.blue() - color.blue()) < 40)
                return true;
        }
    return false;
}

TEST_F(GraphTest, circleIsDrawnWhereItsAxisUnitsAre) {
    SetGraphCursor(panel, TESTP_GRAPH, 1, 100, 100); // its crosshair out of the way
    // The four numbers are opposite corners of the box around the circle: 1048 to 3048 on both
    // axes gives the centre 2048, 2048 and the radius 1000, hence the four points looked at below.
    PlotArc(panel, TESTP_GRAPH, 1048, 1048, 3048, 3048, 0, 360, 0x0000ff);
    const QImage image = graph->grab().toImage();
    const QColor blue(0, 0, 255);
    auto at = [this](double x, double y) { return graph->toPixel(x, y).toPoint(); };
    EXPECT_TRUE(ShowsColor(image, at(3048, 2048), blue)); // right, left, top and bottom of the circle
    EXPECT_TRUE(ShowsColor(image, at(1048, 2048), blue));
    EXPECT_TRUE(ShowsColor(image, at(2048, 3048), blue));
    EXPECT_TRUE(ShowsColor(image, at(2048, 1048), blue));
    // This point is 552 units from the centre, well within the radius of 1000, so a filled circle
    // would show its colour here.
    EXPECT_FALSE(ShowsColor(image, at(2600, 2048), blue)); // inside
}

TEST_F(GraphTest, programCursorRaisesNothingAndReadsBack) {
    EXPECT_EQ(SetGraphCursor(panel, TESTP_GRAPH, 1, 1000, 2000), 0);
    double x = 0, y = 0;
    GetGraphCursor(panel, TESTP_GRAPH, 1, x, y);
    EXPECT_DOUBLE_EQ(x, 1000);
    EXPECT_DOUBLE_EQ(y, 2000);
    // Cursors are numbered from 1 to kMaxCursors; the numbers just outside are refused with a
    // negative result.
    EXPECT_LT(SetGraphCursor(panel, TESTP_GRAPH, 0, 1, 1), 0);
    EXPECT_LT(SetGraphCursor(panel, TESTP_GRAPH, GraphControl::kMaxCursors + 1, 1, 1), 0);
    // Pending events are served first, so that a report merely queued by SetGraphCursor would be
    // seen by the check below.
    ProcessSystemEvents();
    EXPECT_TRUE(hue3::test::Events().empty());
}

TEST_F(GraphTest, userDragMovesTheCursorAndReportsValueChanged) {
    // The drag has to start on the cursor, so it is put at the very point where the button goes
    // down.
    SetGraphCursor(panel, TESTP_GRAPH, 1, 1000, 1000);
    drag(graph->toPixel(1000, 1000), graph->toPixel(812.7, 903.2));
    const auto codes = EventsOf(TESTP_GRAPH);
    // The press comes first as a click, followed by at least one value change. How many changes
    // the moves raise is left open.
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes.front(), EVENT_LEFT_CLICK);
    for (std::size_t i = 1; i < codes.size(); ++i)
        EXPECT_EQ(codes[i], EVENT_VAL_CHANGED);
    double x = 0, y = 0;
    GetGraphCursor(panel, TESTP_GRAPH, 1, x, y);
    // One subtraction gives both scales: its x is the step from pixel column 0 to 1, its y the
    // step from pixel row 1 to 0. The cursor may be off by one pixel, as mouse positions need not
    // fall on exact axis units.
    const QPointF unitsPerPixel = graph->toValue(QPointF(1, 0)) - graph->toValue(QPointF(0, 1));
    EXPECT_NEAR(x, 812.7, std::abs(unitsPerPixel.x()));
    EXPECT_NEAR(y, 903.2, std::abs(unitsPerPixel.y()));

    // Dragged past the axes, the cursor stops at their ends.
    drag(graph->toPixel(x, y), graph->toPixel(x, y) + QPointF(-500, 500));
    GetGraphCursor(panel, TESTP_GRAPH, 1, x, y);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 0);

    // An indicator graph's cursor does not follow the mouse, but clicks still arrive.
    SetCtrlAttribute(panel, TESTP_GRAPH, ATTR_CTRL_MODE, VAL_INDICATOR);
    hue3::test::Events().clear();
    // The last drag left the cursor at 0, 0, so this one starts right on it and would move it if
    // the graph were still a control.
    drag(graph->toPixel(0, 0), graph->toPixel(2000, 2000));
    GetGraphCursor(panel, TESTP_GRAPH, 1, x, y);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_EQ(EventsOf(TESTP_GRAPH), std::vector<int>{EVENT_LEFT_CLICK});
}

TEST_F(GraphTest, axisRangesAreManualPerAxis) {
    EXPECT_EQ(SetAxisScalingMode(panel, TESTP_GRAPH, VAL_X_AXIS, VAL_MANUAL, 0, 10000), 0);
    EXPECT_EQ(SetAxisScalingMode(panel, TESTP_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, -25, 4000), 0);
    int mode = -1;
    double min = 0, max = 0;
    GetAxisScalingMode(panel, TESTP_GRAPH, VAL_X_AXIS, mode, min, max);
    EXPECT_EQ(mode, VAL_MANUAL);
    EXPECT_DOUBLE_EQ(max, 10000);
    GetAxisScalingMode(panel, TESTP_GRAPH, VAL_LEFT_YAXIS, mode, min, max);
    EXPECT_DOUBLE_EQ(min, -25);
    // There and back has to give the same value, so toPixel() must keep fractions of a pixel;
    // rounding to whole ones would fail here.
    EXPECT_DOUBLE_EQ(graph->toValue(graph->toPixel(5000, 2000)).x(), 5000);
    // A range whose ends are equal has no width to map onto pixels and is refused.
    EXPECT_LT(SetAxisScalingMode(panel, TESTP_GRAPH, VAL_X_AXIS, VAL_MANUAL, 5, 5), 0);
    EXPECT_EQ(SetAxisScalingMode(panel, TESTP_CHART, VAL_LEFT_YAXIS, VAL_MANUAL, 0, 1200), 0);
    EXPECT_DOUBLE_EQ(chart->yMax(), 1200);
}

TEST_F(GraphTest, stripChartKeepsTheLatestPointsPerScreen) {
    // As the live display does it: a new screen of 101 points, then the 100-point history.
    SetCtrlAttribute(panel, TESTP_CHART, ATTR_POINTS_PER_SCREEN, 101);
    // Values are interleaved by point: trace t of point p is at p * 3 + t and holds p * 10 + t, so
    // each value tells where it came from. The last one, point 99 of the third trace, is 992.
    double history[300];
    for (int p = 0; p < 100; ++p)
        for (int t = 0; t < 3; ++t)
            history[p * 3 + t] = p * 10 + t;
    // The count passed is that of values, not points: 300 values make 100 points of three traces.
    ASSERT_EQ(PlotStripChart(panel, TESTP_CHART, history, 300), 0);
    int count = 0;
    GetStripChartPointCount(panel, TESTP_CHART, count);
    EXPECT_EQ(count, 100);
    EXPECT_DOUBLE_EQ(chart->valueAt(0, 0), 0);    // oldest at the left
    EXPECT_DOUBLE_EQ(chart->valueAt(2, 99), 992); // newest at the right, trace 3

    const double next[] = {5000, 5001, 5002, 6000, 6001, 6002};
    PlotStripChart(panel, TESTP_CHART, next, 6); // two more points: one scrolls out
    GetStripChartPointCount(panel, TESTP_CHART, count);
    EXPECT_EQ(count, 101);
    // With 102 points for a screen of 101 the oldest is gone, so the left end now shows point 1 of
    // the history, whose first trace is 10.
    EXPECT_DOUBLE_EQ(chart->valueAt(0, 0), 10);
    EXPECT_DOUBLE_EQ(chart->valueAt(1, 100), 6001);

    // Setting the points per screen starts a new screen, as before every re-plot.
    SetCtrlAttribute(panel, TESTP_CHART, ATTR_POINTS_PER_SCREEN, 101);
    GetStripChartPointCount(panel, TESTP_CHART, count);
    EXPECT_EQ(count, 0);
    EXPECT_LT(PlotStripChart(panel, TESTP_CHART, next, 4), 0) << "not a whole number of points";
    // SetTraceColor() counts traces from 1 but traceColor() from 0, so trace 2 is read back at
    // index 1. With three traces, 4 is refused.
    EXPECT_EQ(SetTraceColor(panel, TESTP_CHART, 2, 0x123456), 0);
    EXPECT_EQ(chart->traceColor(1), QColor(0x12, 0x34, 0x56));
    EXPECT_LT(SetTraceColor(panel, TESTP_CHART, 4, 0), 0);
    EXPECT_EQ(chart->traceColor(0), QColor(0xd6, 0x3a, 0x3a)) << "from the form's traceColors";
}

// The panel as a picture: a circle and a cursor on the graph, a strip chart, coloured row labels.
TEST_F(GraphTest, panelPictureShowsGraphChartAndTable) {
    const unsigned short bx[] = {0, 4095}, by[] = {4095, 0};
    PlotXY(panel, TESTP_GRAPH, bx, by, 2, 0xa0a0a0);
    PlotArc(panel, TESTP_GRAPH, 1500, 1500, 2500, 2500, 0, 360, 0x2f9e44);
    SetGraphCursor(panel, TESTP_GRAPH, 1, 2600, 1200);
    double points[3 * 60];
    for (int p = 0; p < 60; ++p) {
        points[p * 3] = 2000 + 1200 * std::sin(p / 6.0);
        points[p * 3 + 1] = 1500 + 600 * std::cos(p / 9.0);
        points[p * 3 + 2] = 800 + 10 * p;
    }
    PlotStripChart(panel, TESTP_CHART, points, 180);
    SetTableRowLabelColor(panel, TESTP_TABLE, 5, 0xffffff, 0x8a5cc7);
    SetTableCellVal(panel, TESTP_TABLE, 1, 1, 2048);
    SetTableCellBgColor(panel, TESTP_TABLE, 3, 2, 0xfff3bf);
    ProcessSystemEvents();

    // The picture is kept beside the test program for a look by eye, and the next run writes over
    // it.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("rte_testpanel.png");
    ASSERT_EQ(SavePanelImage(panel, path.toStdString()), 0);
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    QWidget* window = PanelWindow(panel);
    // The picture covers the whole window, so a point in a control must be shifted by the
    // control's place in the window.
    auto inPicture = [window](QWidget* w, QPointF p) { return w->mapTo(window, p.toPoint()); };
    // The arc's box runs from 1500 to 2500, so its rightmost point is 2500, 2000. The cursor at
    // 2600, 1200 keeps its crosshair off that spot.
    EXPECT_TRUE(ShowsColor(image, inPicture(graph, graph->toPixel(2500, 2000)), QColor(0x2f, 0x9e, 0x44)));
    auto* header = qobject_cast<QTableWidget*>(ControlWidget(panel, TESTP_TABLE))->verticalHeader();
    // Table rows count from 1 and header sections from 0, so row 5 is section 4. The sample is
    // taken 3 pixels below its top edge to meet the background and not the label's text, which is
    // why an exact colour can be asked for.
    const QPoint row5(header->width() / 2, header->sectionViewportPosition(4) + 3);
    EXPECT_EQ(image.pixelColor(inPicture(header, row5)), QColor(0x8a, 0x5c, 0xc7));
    std::printf("panel picture: %s\n", qPrintable(path));
}

} // namespace
