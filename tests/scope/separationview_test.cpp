// SPDX-License-Identifier: Apache-2.0
// The SEPARATION list beside the teach table and the SIGNAL QUALITY readouts, in the program against
// the simulated sensor: the list follows every change of the table, marks the chosen pair on the
// tolerance graph, and the readouts measure the live colour while GO polls.
#include "separationviewfixture.h"

#include <algorithm>
#include <ctime>

namespace {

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
    after(1000, [&] { press(PANEL_BUTTONSTOP); });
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
    after(1000, [&] { press(PANEL_BUTTONSTOP); });
    press(PANEL_BUTTONGO);
    EXPECT_EQ(frameVars.dataCOL, 255);
    EXPECT_EQ(text(PANEL_QUALCIRCLE), "-");
    EXPECT_EQ(text(PANEL_QUALBAND), "-");
    EXPECT_NEAR(number(PANEL_QUALNEAREST), 40.0, 4.0);
    EXPECT_NE(text(PANEL_QUALNOISEXY), "-") << "the noise is known after a second";
    EXPECT_EQ(text(PANEL_QUALNOISEXY).find('('), std::string::npos) << "no row, no share";
    EXPECT_EQ(attribute(PANEL_QUALCIRCLE, ATTR_TEXT_BGCOLOR), 0xFFFFFF);
}

// The demo's sensor, moving between its four targets, each taught into its own row: the noise is
// that of the target in front of the sensor, never the distance to the one before it, and a target
// just come has none to show for its first frames.
class MovingTargetsTest : public VoruvTest {
protected:
    void beforeStart() override {
        SceneSettings scene = DefaultScene();
        scene.dwellSeconds = 0.8;
        scene.noise = 2; // well under a quarter of the rows' tolerances, so a warning is a fault
        sensor.setScene(scene);
    }
};

TEST_F(MovingTargetsTest, noiseIsThatOfTheTargetInFrontAndUnknownForItsFirstFrames) {
    struct Sample {
        int colNo;
        std::string xy, intensity;
        int xyColour, intensityColour;
    };
    std::vector<Sample> samples;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        samples.push_back({frameVars.dataCOL, text(PANEL_QUALNOISEXY), text(PANEL_QUALNOISEINT),
                           attribute(PANEL_QUALNOISEXY, ATTR_TEXT_BGCOLOR),
                           attribute(PANEL_QUALNOISEINT, ATTR_TEXT_BGCOLOR)});
    });
    look.start(40);
    after(3000, [&] { press(PANEL_BUTTONSTOP); });
    press(PANEL_BUTTONGO);
    look.stop();

    std::vector<int> targets; // the C-Nos in the order the sensor saw them
    bool unknownAfterAChange = false, knownAfterAChange = false;
    std::string marked;   // the first noise readout turned amber
    bool started = false; // from the first noise shown: before it, frameVars are not GO's yet
    for (const Sample& s : samples) {
        started = started || s.xy != "-";
        if (!started || s.colNo > 3) continue; // 255: no row recognised
        if (targets.empty() || targets.back() != s.colNo) targets.push_back(s.colNo);
        if (targets.size() > 1) {
            unknownAfterAChange = unknownAfterAChange || (s.xy == "-" && s.intensity == "-");
            knownAfterAChange = knownAfterAChange || s.xy != "-";
        }
        if (marked.empty() && (s.xyColour != 0xFFFFFF || s.intensityColour != 0xFFFFFF))
            marked = "C-No " + std::to_string(s.colNo) + ": NOISE X/Y " + s.xy + ", NOISE INT " + s.intensity;
    }
    EXPECT_TRUE(marked.empty()) << "marked as noisy: " << marked;
    ASSERT_GE(targets.size(), 3u) << "the sensor moved on twice";
    EXPECT_TRUE(unknownAfterAChange) << "a new target's first frames show no noise";
    EXPECT_TRUE(knownAfterAChange) << "and is known within the target's 0.8 s";
}

} // namespace
