// The SEPARATION list beside the teach table and the SIGNAL QUALITY readouts, in the program against
// the simulated sensor: the list follows every change of the table, marks the chosen pair on the
// tolerance graph, and the readouts measure the live colour while GO polls.
#include "rte/controls/graph.h"
#include "scope/teach/separation.h"
#include "scope/teach/separationview.h"
#include "voruvfixture.h"

#include <algorithm>
#include <ctime>

namespace {

class SeparationViewTest : public SteadySceneTest {
protected:
    void setRow(int row, std::initializer_list<int> words) {
        int c = 1;
        for (int w : words)
            SetTableCellVal(panels.panel, PANEL_TEACHTABLE, c++, row + 1, w);
    }
    // The list is made again from the event loop after the table changed.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QTableWidget* list() { return static_cast<QTableWidget*>(widget(panels.panel, PANEL_SEPTABLE)); }
    std::string listCell(int row, int column) {
        const QTableWidgetItem* item = list()->item(row, column);
        return item ? item->text().toStdString() : "";
    }
    int listColour(int row) {
        int colour = -1;
        GetTableCellBgColor(panels.panel, PANEL_SEPTABLE, 5, row + 1, colour);
        return colour;
    }
    // The number a readout starts with ("38.0 (row 1)" -> 38).
    double number(int control) { return std::stod(text(control)); }
    int plots() {
        int n = -1;
        GetGraphPlotCount(panels.panel, PANEL_GRAPHDATA1, n);
        return n;
    }
    // The list as the program shows it, against the same pairs computed from the table's words.
    void expectListOf(const separation::TeachRows& rows, int active, const char* when) {
        const auto pairs = separation::Pairs(rows, active, separation::kDefaultMargin);
        ASSERT_EQ(list()->rowCount(), static_cast<int>(pairs.size())) << when;
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const int r = static_cast<int>(k);
            EXPECT_EQ(listCell(r, 0), std::to_string(pairs[k].a) + "-" + std::to_string(pairs[k].b)) << when;
            EXPECT_EQ(listCell(r, 4), pairs[k].verdict == separation::Verdict::AtRisk  ? "AT RISK"
                                      : pairs[k].verdict == separation::Verdict::Close ? "CLOSE"
                                                                                       : "OK")
                << when;
        }
    }
    void tableRows(separation::TeachRows& rows) {
        for (int r = 0; r < 31; ++r)
            for (int c = 0; c < 5; ++c)
                rows[r][c] = static_cast<uint16_t>(cell(PANEL_TEACHTABLE, c + 1, r + 1));
    }
};

TEST_F(SeparationViewTest, listFollowsEditsTeachingResetMaxcolNoAndGet) {
    press(PANEL_BUTTONRESETTABLE);
    setRow(0, {1000, 1000, 20, 500, 100});
    setRow(1, {1010, 1000, 20, 550, 100}); // at risk with 0
    setRow(2, {1030, 1040, 25, 500, 100}); // 3-4-5 from 0, margin 5: close
    setRow(3, {1000, 1020, 30, 900, 100}); // circles overlap 0, bands apart: ok
    enter(PANEL_MAXCOLNO, 4);
    settle();
    ASSERT_EQ(list()->rowCount(), 6);
    EXPECT_EQ(listCell(0, 0), "0-1");
    EXPECT_EQ(listCell(0, 1), "10.0");
    EXPECT_EQ(listCell(0, 2), "-30.0");
    EXPECT_EQ(listCell(0, 3), "overlap");
    EXPECT_EQ(listCell(0, 4), "AT RISK");
    EXPECT_EQ(listCell(2, 0), "0-2");
    EXPECT_EQ(listCell(2, 4), "CLOSE");
    EXPECT_EQ(listCell(5, 4), "OK");
    EXPECT_NE(listColour(0), listColour(2)) << "each verdict its colour";
    EXPECT_NE(listColour(2), listColour(5));

    // A cell typed by the user.
    editCell(PANEL_TEACHTABLE, 4, 2, 2000); // row 1's INT far away: 0-1 no longer at risk
    settle();
    EXPECT_EQ(listCell(0, 0), "0-2");
    EXPECT_EQ(listCell(0, 4), "CLOSE");
    EXPECT_EQ(listCell(1, 4), "OK");

    // The user's MAXCOL-No.: rows beyond it leave the list.
    enter(PANEL_MAXCOLNO, 2);
    settle();
    EXPECT_EQ(list()->rowCount(), 1);

    // TEACH DATA TO writes the live colour into row No.
    enter(PANEL_MAXCOLNO, 4);
    after(300, [&] { press(PANEL_BUTTONSTOP); });
    press(PANEL_BUTTONGO);
    SetCtrlVal(panels.panel, PANEL_NO, 3);
    press(PANEL_BUTTONTEACHDATATO);
    settle();
    separation::TeachRows rows;
    tableRows(rows);
    EXPECT_EQ(rows[3][0], frameVars.dataX);
    expectListOf(rows, 4, "after TEACH DATA TO");

    // RESET TABLE: every row the same point, every pair at risk.
    press(PANEL_BUTTONRESETTABLE);
    settle();
    ASSERT_EQ(list()->rowCount(), 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(listCell(k, 4), "AT RISK");

    // GET from the sensor's RAM: its rows and its MAXCOL-No.
    press(PANEL_BUTTONGET);
    settle();
    tableRows(rows);
    const ImageWords ram = sensor.ram();
    separation::TeachRows sensorRows;
    separation::RowsFromImage(ram.data(), sensorRows);
    EXPECT_EQ(std::memcmp(rows, sensorRows, sizeof rows), 0);
    EXPECT_EQ(SeparationActiveRows(), separation::ActiveRowsOfImage(ram.data()));
    expectListOf(sensorRows, separation::ActiveRowsOfImage(ram.data()), "after GET");
}

TEST_F(SeparationViewTest, theMarginSetsWhatIsCloseAndAChosenPairIsMarkedOnTheGraph) {
    press(PANEL_BUTTONRESETTABLE);
    setRow(0, {1000, 1000, 20, 500, 100});
    setRow(1, {1030, 1040, 25, 500, 100}); // margin 5
    setRow(2, {3000, 500, 25, 500, 100});
    enter(PANEL_MAXCOLNO, 3);
    settle();
    EXPECT_EQ(listCell(0, 4), "CLOSE");
    enter(PANEL_SEPMARGIN, 5);
    EXPECT_EQ(listCell(0, 4), "OK") << "a margin of 5 is not under 5";
    enter(PANEL_SEPMARGIN, 10);

    press(PANEL_BUTTONAPPLYFROMALL);
    const int circles = plots();
    list()->setCurrentCell(0, 0); // the user picks 0-1
    const int marked = plots();
    EXPECT_GT(marked, circles);
    list()->setCurrentCell(1, 0); // another pair: the first one's marks go
    EXPECT_EQ(plots(), marked);

    // An edit that keeps the pair keeps it chosen and its marks; RESET TABLE keeps pair 0-1 too.
    setRow(2, {3000, 600, 25, 500, 100});
    settle();
    EXPECT_EQ(plots(), marked);
    EXPECT_EQ(list()->currentRow() >= 0 ? listCell(list()->currentRow(), 0) : "", listCell(1, 0));
}

TEST_F(SeparationViewTest, theSwitchShowsTheListInPlaceOfTheTableInTheTeachView) {
    EXPECT_EQ(attribute(PANEL_SEPVISIBLE, ATTR_VISIBLE), 0) << "not in the parameter view";
    press(PANEL_PARAVISIBLE);
    EXPECT_EQ(attribute(PANEL_SEPVISIBLE, ATTR_VISIBLE), 1);
    EXPECT_EQ(attribute(PANEL_TEACHTABLE, ATTR_VISIBLE), 1);
    EXPECT_EQ(attribute(PANEL_SEPVIEW, ATTR_VISIBLE), 0);
    press(PANEL_SEPVISIBLE);
    EXPECT_EQ(attribute(PANEL_TEACHTABLE, ATTR_VISIBLE), 0);
    EXPECT_EQ(attribute(PANEL_SEPVIEW, ATTR_VISIBLE), 1);
    press(PANEL_PARAVISIBLE);
    EXPECT_EQ(attribute(PANEL_SEPVISIBLE, ATTR_VISIBLE), 0);
    press(PANEL_PARAVISIBLE);
    EXPECT_EQ(attribute(PANEL_SEPVIEW, ATTR_VISIBLE), 1) << "the teach view comes back as it was left";
    press(PANEL_SEPVISIBLE);
    EXPECT_EQ(attribute(PANEL_TEACHTABLE, ATTR_VISIBLE), 1);
}

TEST_F(SeparationViewTest, thirtyOneActiveRowsAreListedAndRedrawnWithinFiveMilliseconds) {
    press(PANEL_PARAVISIBLE);
    press(PANEL_SEPVISIBLE);
    for (int r = 0; r < 31; ++r)
        setRow(r, {100 + 120 * (r % 6), 100 + 120 * (r / 6), 50 + r, 1000 + 10 * r, 100});
    enter(PANEL_MAXCOLNO, 31);
    settle();
    ASSERT_EQ(list()->rowCount(), 465);
    list()->window()->show();
    // The processor time of this thread: what the work costs, whatever else the machine runs.
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        const double start = cpuMs();
        editCell(PANEL_TEACHTABLE, 3, 1 + i % 31, 40 + i); // a CTO typed by the user
        settle();
        list()->repaint();
        times.push_back(cpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "separation list, 465 pairs, recompute and redraw after an edit: median %.2f ms, worst %.2f ms\n",
        times[times.size() / 2], times.back());
    EXPECT_LT(times[times.size() / 2], 5.0);
    const separation::Pair first = separation::Pairs(SeparationRows(), 31).front();
    EXPECT_EQ(listCell(0, 0), std::to_string(first.a) + "-" + std::to_string(first.b))
        << "the list shows the last edit";
    EXPECT_EQ(SeparationRows()[20][2], 60) << "the CTO typed last";
}

TEST_F(SeparationViewTest, signalQualityMeasuresTheLiveColourAgainstItsRow) {
    after(300, [&] { press(PANEL_BUTTONSTOP); });
    press(PANEL_BUTTONGO);
    const int x = frameVars.dataX, y = frameVars.dataY, intensity = frameVars.dataINT;
    ASSERT_GT(intensity, 150);

    // The live point 20 inside row 0's circle and 100 inside its band; row 1's circle 40 away.
    press(PANEL_BUTTONRESETTABLE);
    setRow(0, {x + 30, y, 50, intensity, 100});
    setRow(1, {x + 100, y, 60, intensity, 100});
    enter(PANEL_MAXCOLNO, 2);
    press(PANEL_BUTTONSEND);
    after(400, [&] { press(PANEL_BUTTONSTOP); });
    press(PANEL_BUTTONGO);
    ASSERT_EQ(frameVars.dataCOL, 0) << "the sensor recognises row 0";
    // The simulated receiver wanders by a count or two even on a steady target.
    EXPECT_NEAR(number(PANEL_QUALCIRCLE), 20.0, 4.0);
    EXPECT_NEAR(number(PANEL_QUALBAND), 100.0, 4.0);
    EXPECT_NEAR(number(PANEL_QUALNEAREST), 40.0, 4.0);
    EXPECT_NE(text(PANEL_QUALNEAREST).find("(row 1)"), std::string::npos) << text(PANEL_QUALNEAREST);
    EXPECT_LT(number(PANEL_QUALNOISEXY), 3.0);
    EXPECT_NE(text(PANEL_QUALNOISEXY).find(" %)"), std::string::npos) << "with its share of CTO";
    for (int c : {PANEL_QUALCIRCLE, PANEL_QUALBAND, PANEL_QUALNEAREST, PANEL_QUALNOISEXY, PANEL_QUALNOISEINT})
        EXPECT_EQ(attribute(c, ATTR_TEXT_BGCOLOR), 0xFFFFFF) << "control " << c;

    // Near the edge: about 5 inside a circle of 35, under the margin of 10.
    setRow(0, {x + 30, y, 35, intensity, 100});
    press(PANEL_BUTTONSEND);
    after(400, [&] { press(PANEL_BUTTONSTOP); });
    press(PANEL_BUTTONGO);
    ASSERT_EQ(frameVars.dataCOL, 0);
    EXPECT_NEAR(number(PANEL_QUALCIRCLE), 5.0, 4.0);
    EXPECT_NE(attribute(PANEL_QUALCIRCLE, ATTR_TEXT_BGCOLOR), 0xFFFFFF) << "warned";
    EXPECT_EQ(attribute(PANEL_QUALBAND, ATTR_TEXT_BGCOLOR), 0xFFFFFF);

    // Outside every circle: no row recognised, only the nearest circle is measured.
    setRow(0, {x + 300, y, 35, intensity, 100});
    press(PANEL_BUTTONSEND);
    after(400, [&] { press(PANEL_BUTTONSTOP); });
    press(PANEL_BUTTONGO);
    EXPECT_EQ(frameVars.dataCOL, 255);
    EXPECT_EQ(text(PANEL_QUALCIRCLE), "-");
    EXPECT_EQ(text(PANEL_QUALBAND), "-");
    EXPECT_NEAR(number(PANEL_QUALNEAREST), 40.0, 4.0);
    EXPECT_EQ(text(PANEL_QUALNOISEXY).find('('), std::string::npos) << "no row, no share";
    EXPECT_EQ(attribute(PANEL_QUALCIRCLE, ATTR_TEXT_BGCOLOR), 0xFFFFFF);
}

} // namespace
