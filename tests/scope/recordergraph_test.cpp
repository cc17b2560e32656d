// SPDX-License-Identifier: Apache-2.0
// The recorder's graph panel: curves extended frame by frame, the SIGNAL selector, and axes that
// follow the recording.
#include "tests/scope/recorderfixture.h"

#include "rte/controls/chartbase.h"
#include "rte/controls/graph.h"
#include "rte/panels/panelaccess.h"

#include <QImage>
#include <QWidget>

#include <vector>

namespace {

constexpr int kGraphs[] = {GRAPHP_GRAPHRED, GRAPHP_GRAPHGREEN, GRAPHP_GRAPHBLUE, GRAPHP_GRAPHX,
                           GRAPHP_GRAPHY,   GRAPHP_GRAPHINT,   GRAPHP_GRAPHTEMP};

class RecorderGraphTest : public RecorderTest {
protected:
    void setFrame(uint16_t base) {
        frameVars.dataR = base;
        frameVars.dataG = base + 1;
        frameVars.dataB = base + 2;
        frameVars.dataX = base + 3;
        frameVars.dataY = base + 4;
        frameVars.dataINT = base + 5;
        frameVars.dataTEMP = 20;
    }
    int plots(int graph) {
        int n = 0;
        GetGraphPlotCount(panels.graphp, graph, n);
        return n;
    }
    std::pair<double, double> range(int graph, int axis) {
        int mode = 0;
        double low = 0, high = 0;
        GetAxisScalingMode(panels.graphp, graph, axis, mode, low, high);
        EXPECT_EQ(mode, VAL_MANUAL);
        return {low, high};
    }
};

TEST_F(RecorderGraphTest, firstFrameIsAPointAtZeroAndTheSecondASegmentFromZeroToOne) {
    setFrame(100);
    ClearRecordGraph();
    setFrame(1000);
    PlotRecordedFrame();
    EXPECT_EQ(recorderGraph.x[0], 0);
    EXPECT_EQ(recorderGraph.x[1], 0);
    EXPECT_EQ(recorderGraph.y[0][0], 1000); // not the value at the clear
    EXPECT_EQ(recorderGraph.y[0][1], 1000);
    EXPECT_EQ(value(GRAPHP_DISPINT, panels.graphp), 1005);

    setFrame(2000);
    PlotRecordedFrame();
    EXPECT_EQ(recorderGraph.x[0], 0);
    EXPECT_EQ(recorderGraph.x[1], 1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(recorderGraph.y[i][0], 1000 + i) << "signal " << i;
        EXPECT_EQ(recorderGraph.y[i][1], 2000 + i) << "signal " << i;
    }
    // Each curve is one line through both points.
    for (int graph : kGraphs)
        EXPECT_EQ(plots(graph), 1) << "graph " << graph;
    EXPECT_EQ(recorderGraph.curveX, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(recorderGraph.curveY[6], (std::vector<uint16_t>{20, 20}));
    EXPECT_EQ(recorderGraph.xCounter, 2);

    ClearRecordGraph();
    for (int graph : kGraphs)
        EXPECT_EQ(plots(graph), 0) << "graph " << graph;
    EXPECT_EQ(recorderGraph.xCounter, 0);
}

TEST_F(RecorderGraphTest, signalShowsExactlyTheChosenCurve) {
    press(RECP_BUTTONSHOWGRAPH, panels.recp);
    EXPECT_TRUE(panelShown(panels.graphp));
    for (int signal : {6, 0, 3, 5}) {
        SCOPED_TRACE(signal);
        choose(GRAPHP_SIGNAL, signal, panels.graphp);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(visible(panels.graphp, kGraphs[i]), i == signal) << "graph " << i;
    }
}

TEST_F(RecorderGraphTest, axesWidenToTakeEveryPointAndAClearStartsAfresh) {
    ClearRecordGraph();
    EXPECT_EQ(range(GRAPHP_GRAPHRED, VAL_X_AXIS), std::make_pair(0.0, 100.0));
    EXPECT_EQ(range(GRAPHP_GRAPHTEMP, VAL_LEFT_YAXIS), std::make_pair(0.0, 100.0));
    setFrame(100);
    for (int i = 0; i < 150; ++i)
        PlotRecordedFrame();
    for (int graph : kGraphs)
        EXPECT_GE(range(graph, VAL_X_AXIS).second, 149.0) << "graph " << graph;
    EXPECT_EQ(range(GRAPHP_GRAPHX, VAL_LEFT_YAXIS).second, 4096.0);

    frameVars.dataX = 9000; // s in the s/i calculation mode
    frameVars.dataTEMP = 130;
    PlotRecordedFrame();
    EXPECT_GE(range(GRAPHP_GRAPHX, VAL_LEFT_YAXIS).second, 9000.0);
    EXPECT_GE(range(GRAPHP_GRAPHTEMP, VAL_LEFT_YAXIS).second, 130.0);
    EXPECT_EQ(range(GRAPHP_GRAPHY, VAL_LEFT_YAXIS).second, 4096.0);

    ClearRecordGraph();
    EXPECT_EQ(range(GRAPHP_GRAPHX, VAL_X_AXIS), std::make_pair(0.0, 100.0));
    EXPECT_EQ(range(GRAPHP_GRAPHX, VAL_LEFT_YAXIS), std::make_pair(0.0, 4096.0));
}

TEST_F(RecorderGraphTest, counterRunningRoundStartsWithAPointNotALineBackAcrossTheGraph) {
    setFrame(100);
    ClearRecordGraph();
    recorderGraph.xCounter = 65535;
    PlotRecordedFrame();
    EXPECT_EQ(recorderGraph.x[1], 65535);
    setFrame(3000);
    PlotRecordedFrame(); // x counter 0 again
    EXPECT_EQ(recorderGraph.x[0], 0);
    EXPECT_EQ(recorderGraph.x[1], 0);
    EXPECT_EQ(recorderGraph.y[0][0], 3000);
    // The old curve stays; the new one begins with this point alone.
    EXPECT_EQ(plots(GRAPHP_GRAPHRED), 2);
    EXPECT_EQ(recorderGraph.curveX, std::vector<uint16_t>{0});
}

// Thousands of frames share a pixel column: each column is drawn from its lowest to its highest
// point, so a spike of one frame among 20,000 still shows as a column reaching it. The curves are
// extended in place, not drawn anew for every frame.
TEST_F(RecorderGraphTest, aSpikeOfOneFrameAmongManyShowsAsAColumnReachingIt) {
    constexpr int kFrames = 20000, kSpikeAt = 12345;
    std::vector<recordfile::Record> records(kFrames);
    for (int i = 0; i < kFrames; ++i)
        records[i].values.red = i == kSpikeAt ? 4000 : 500;
    DisplayPanel(panels.graphp);
    choose(GRAPHP_SIGNAL, 0, panels.graphp);
    ReplayRecords(records);
    const int plot = recorderGraph.curvePlot[0];
    frameVars.dataR = 500;
    PlotRecordedFrame();
    EXPECT_EQ(recorderGraph.curvePlot[0], plot);
    EXPECT_EQ(plots(GRAPHP_GRAPHRED), 1);

    auto* graph = static_cast<hue3::ChartBase*>(widget(panels.graphp, GRAPHP_GRAPHRED));
    const QImage image = graph->grab().toImage();
    const QPointF spike = graph->toPixel(kSpikeAt, 4000);
    const QPointF base = graph->toPixel(kSpikeAt, 500);
    auto red = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 200 && c.green() < 80 && c.blue() < 80;
    };
    // Somewhere in the spike's column (or the next, for rounding) the red reaches the spike's height.
    bool reached = false;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            reached = reached || red(qRound(spike.x()) + dx, qRound(spike.y()) + dy);
    EXPECT_TRUE(reached);
    // ... and nowhere else: the columns away from it stay at the base line.
    const int farAway = qRound(graph->toPixel(kSpikeAt / 2, 0).x());
    EXPECT_FALSE(red(farAway, qRound(spike.y())));
    EXPECT_TRUE(red(farAway, qRound(base.y())) || red(farAway, qRound(base.y()) + 1) ||
                red(farAway, qRound(base.y()) - 1));
}

// A replay of many times the x counter's range keeps only what the graph can show: the curves run
// round from are kept as the lowest and highest value per x, in one plot per graph.
TEST_F(RecorderGraphTest, curvesRunRoundFromAreKeptAsOnePlotOfTheirRange) {
    std::vector<recordfile::Record> records(3 * 65536 + 10);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].values.red = static_cast<uint16_t>(i / 65536 * 1000 + 100); // 100, 1100, 2100, 3100
    ReplayRecords(records);
    EXPECT_EQ(plots(GRAPHP_GRAPHRED), 2);
    EXPECT_EQ(recorderGraph.curveX.size(), 10u);
    EXPECT_EQ(recorderGraph.pastLow[0][5], 100);
    EXPECT_EQ(recorderGraph.pastHigh[0][5], 2100);
    EXPECT_EQ(recorderGraph.pastLow[0].size(), 65536u);
    EXPECT_EQ(recorderGraph.curveY[0].back(), 3100);
}

} // namespace
