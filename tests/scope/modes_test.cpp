// SPDX-License-Identifier: Apache-2.0
// The main panel follows the modes of the parameter set: the mode handlers, the order in which a
// whole set read from the sensor is applied, the calculation mode's texts on four panels and its
// send to the sensor's RAM, the SOURCE graphs and the two views.
#include "common/core/transport.h"
#include "tests/scope/voruvfixture.h"

#include "common/core/programstate.h"
#include "rte/controls/graph.h"
#include "rte/eventloop.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QTest>

#include <vector>

namespace {

using hue3::test::PopupRecord;

// Sets modes on the main panel or in the simulated sensor and checks what the controls, the row
// label colours, the popups and the sensor's RAM show afterwards. The handler tests choose modes
// step by step, and many steps build on the state left by the step before. ReadSetTest instead
// writes a whole image into the sensor and presses GET, so its results depend on the order in
// which the handlers run. The remaining tests cover the calculation mode, with its relabelling and
// immediate send, and the choice of graph. Expected states are mostly given as Shown entries, in
// which kDontCare leaves a field unchecked.
constexpr int kDontCare = -1;
// Colours are 0xRRGGBB without alpha, the form that rowLabelColour returns. Green marks the rows
// within MAXCOL-No. and red the rest.
constexpr int kGreen = 0x008000;
constexpr int kRed = 0xFF0000;
// Compared whole with the popup's text, so spaces and line breaks count too.
const char* const kMaxcolWarning =
    " ATTENTION! \n \n MAXCOL-No. IS TOO HIGH \n DECREASE MAXCOL-No. OR SWITCH TO OUTMODE=BINARY";

// Parameter words of the image (first 16 words).
enum Word {
    // The enumerators serve directly as indexes into the image, so their order must follow the
    // layout of the parameter words.
    POWER = 0,
    PMODE,
    AVERAGE,
    EVALMODE,
    HOLD,
    INTLIM,
    MAXCOLNO,
    OUTMODE,
    TRIGGER,
    EXTEACH,
    CALCMODE
};

// What a main-panel control should show: its value and whether it is dimmed (kDontCare skips).
struct Shown {
    // An entry that gives only a control and a value leaves the dimming unchecked. In the tables
    // below the fields read control, value, dimmed.
    int control;
    int value = kDontCare;
    int dimmed = kDontCare;
};

// Adds readers for what the plain control calls do not give: label colours, header texts, ring
// items and whether a cell can be edited. Rows and columns count from 1 as in the panel calls,
// while Qt counts from 0, hence the subtractions. A panel argument of 0 selects the main panel.
class ModesTest : public VoruvTest {
protected:
    QTableWidget* table(int control, int panel = 0) {
        return qobject_cast<QTableWidget*>(widget(panel ? panel : panels.panel, control));
    }
    int rowLabelColour(int control, int row, int panel = 0) {
        // A row without a header item gives -1, which no masked 24-bit colour can equal. The mask
        // drops alpha, which would otherwise make each comparison with kGreen or kRed fail.
        const QTableWidgetItem* item = table(control, panel)->verticalHeaderItem(row - 1);
        return item ? static_cast<int>(item->background().color().rgb() & 0xFFFFFF) : -1;
    }
    // Colour of every row label of both tables, or -1 where the two differ.
    std::vector<int> rowLabelColours() {
        std::vector<int> colours;
        for (int row = 1; row <= 31; ++row) {
            const int teach = rowLabelColour(PANEL_TEACHTABLE, row);
            // The -1 matches neither colour in ActiveRows, so one comparison of the vectors checks
            // both tables at once.
            colours.push_back(teach == rowLabelColour(PGROUP_GROUPTABLE, row, panels.pgroup) ? teach : -1);
        }
        return colours;
    }
    static std::vector<int> ActiveRows(int active) {
        std::vector<int> colours(31, kRed);
        // ActiveRows(5) gives five green entries followed by 26 red ones. The second bound keeps a
        // count above 31 from writing past the end.
        for (int row = 0; row < active && row < 31; ++row)
            colours[row] = kGreen;
        return colours;
    }
    std::string columnLabel(int control, int column, int panel = 0) {
        return table(control, panel)->horizontalHeaderItem(column - 1)->text().toStdString();
    }
    std::string labelText(int control, int panel = 0) {
        std::string t;
        GetCtrlAttribute(panel ? panel : panels.panel, control, ATTR_LABEL_TEXT, t);
        return t;
    }
    std::string itemText(int control, int index, int panel = 0) {
        return qobject_cast<QComboBox*>(widget(panel ? panel : panels.panel, control))
            ->itemText(index)
            .toStdString();
    }
    void expectShown(const std::vector<Shown>& expected) {
        // A skipped field compares kDontCare with itself and its control is not read. It follows
        // that an expected value of -1 cannot be checked here.
        for (const Shown& s : expected) {
            EXPECT_EQ(s.value == kDontCare ? kDontCare : value(s.control), s.value)
                << "value of " << s.control;
            EXPECT_EQ(s.dimmed == kDontCare ? kDontCare : attribute(s.control, ATTR_DIMMED), s.dimmed)
                << "dimming of " << s.control;
        }
    }
    // Whether the user gets an editor for a teach-table cell.
    bool cellOpensEditor(int column, int row) {
        QTableWidget* t = table(PANEL_TEACHTABLE);
        const QModelIndex index = t->model()->index(row - 1, column - 1);
        t->setCurrentIndex(index);
        // Qt opens an editor only if the item's flags and the table's edit settings allow it, so
        // asking for one tests what the user would meet, not just a stored attribute.
        t->edit(index);
        QWidget* editor = t->indexWidget(index);
        if (!editor) return false;
        // Escape closes the editor without committing its text, so the probe can be repeated on
        // the same cell.
        QTest::keyClick(editor, Qt::Key_Escape); // leave the cell as it was
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// Mode handlers, as the user chooses the modes.

TEST_F(ModesTest, evalmodeThreeForcesFiveBinaryColoursAndTurnsColourGroupsOff) {
    // OUTMODE 2 with 12 colours and visible colour groups is the state furthest from what EVALMODE
    // 3 forces, so each forced change can be seen.
    choose(PANEL_OUTMODE, 2);
    enter(PANEL_MAXCOLNO, 12);
    SetCtrlVal(panels.pgroup, PGROUP_COLORGROUPS, 1);
    DisplayPanel(panels.pgroup);
    // Entering 12 colours under a direct output mode raises the warning. It is dropped here so
    // that the later check covers only what EVALMODE 3 itself brings up.
    popups.clear();

    choose(PANEL_EVALMODE, 3);
    expectShown({{PANEL_MAXCOLNO, 5, 1}, {PANEL_OUTMODE, 1, 1}, {PANEL_BUTTONAUTOADJUST, kDontCare, 1}});
    EXPECT_EQ(attribute(PANEL_DISPCOL, ATTR_VISIBLE), 0);
    for (int light : {PANEL_OUT0, PANEL_OUT1, PANEL_OUT2, PANEL_OUT3, PANEL_OUT4})
        EXPECT_EQ(attribute(light, ATTR_VISIBLE), 1);
    EXPECT_EQ(attribute(PANEL_DISPGROUP, ATTR_VISIBLE), 0);
    EXPECT_EQ(attribute(PANEL_BUTTONCOLORGROUPS, ATTR_VISIBLE), 0);
    EXPECT_EQ(value(PGROUP_COLORGROUPS, panels.pgroup), 0);
    EXPECT_FALSE(PanelWindow(panels.pgroup)->isVisible());
    // The handler must also update the stored parameters, because the forced values did not come
    // from the user's own entry in those controls.
    EXPECT_EQ(Program().paramVars.evalmode, 3);
    EXPECT_EQ(Program().paramVars.maxcolno, 5);
    EXPECT_EQ(rowLabelColours(), ActiveRows(5));
    EXPECT_TRUE(popups.popups().empty());

    // The teach-table view keeps the colour-groups button hidden in this mode.
    press(PANEL_PARAVISIBLE);
    ASSERT_EQ(value(PANEL_PARAVISIBLE), 0);
    EXPECT_EQ(attribute(PANEL_TEACHVIEW, ATTR_VISIBLE), 1);
    EXPECT_EQ(attribute(PANEL_POWERBOX, ATTR_VISIBLE), 0);
    EXPECT_EQ(attribute(PANEL_BUTTONCOLORGROUPS, ATTR_VISIBLE), 0);

    // Leaving the mode undims but keeps 5 and BINARY, and colour groups stay off.
    choose(PANEL_EVALMODE, 0);
    expectShown({{PANEL_MAXCOLNO, 5, 0}, {PANEL_OUTMODE, 1, 0}, {PANEL_BUTTONAUTOADJUST, kDontCare, 0}});
    EXPECT_EQ(value(PGROUP_COLORGROUPS, panels.pgroup), 0);
    EXPECT_EQ(attribute(PANEL_DISPCOL, ATTR_VISIBLE), 1);
    EXPECT_EQ(attribute(PANEL_OUT0, ATTR_VISIBLE), 0);
    EXPECT_EQ(attribute(PANEL_BUTTONCOLORGROUPS, ATTR_VISIBLE), 1);
    // The button is usable in mode 0 but dimmed in mode 1, so leaving mode 3 does not free it in
    // general.
    choose(PANEL_EVALMODE, 1);
    EXPECT_EQ(attribute(PANEL_BUTTONAUTOADJUST, ATTR_DIMMED), 1);

    // And back in the parameter view the teach-table controls are hidden again.
    press(PANEL_PARAVISIBLE);
    EXPECT_EQ(attribute(PANEL_TEACHVIEW, ATTR_VISIBLE), 0);
    EXPECT_EQ(attribute(PANEL_POWERBOX, ATTR_VISIBLE), 1);
    EXPECT_EQ(attribute(PANEL_BUTTONCOLORGROUPS, ATTR_VISIBLE), 0);
}

TEST_F(ModesTest, evalmodeTwoFixesTheCtoColumnAndTheOtherModesFreeIt) {
    press(PANEL_PARAVISIBLE); // teach-table view, so the table can be used
    // Mode 2 comes before each of 0, 1 and 3, so each of them is entered with the column fixed and
    // has to free it.
    for (int mode : {2, 0, 2, 1, 2, 3}) {
        choose(PANEL_EVALMODE, mode);
        const bool fixed = mode == 2;
        EXPECT_EQ(cellOpensEditor(3, 7), !fixed) << "EVALMODE " << mode;
        EXPECT_TRUE(cellOpensEditor(2, 7)) << "the other columns stay editable";
        int background = 0;
        GetTableCellBgColor(panels.panel, PANEL_TEACHTABLE, 3, 7, background);
        EXPECT_EQ(background != VAL_WHITE, fixed) << "EVALMODE " << mode;
    }
    // The column still shows and sends what the set holds.
    choose(PANEL_EVALMODE, 2);
    // A write by the program still reaches the fixed column. Row 7 is the seventh teach row, so
    // its CTO is word 16 + 6 * 6 + 2 = 54.
    SetTableCellVal(panels.panel, PANEL_TEACHTABLE, 3, 7, 55);
    press(PANEL_BUTTONSEND);
    EXPECT_EQ(sensor.ram()[16 + 6 * 6 + 2], 55);
}

TEST_F(ModesTest, exteachAndTriggerForceEachOther) {
    // Gives the steps a known start. They form one chain, in which each begins with the state the
    // one before left, so they cannot be reordered or run alone. For example, INTLIM is still
    // dimmed at "EXTEACH ON 1" only because of the PMODE DYN step before it.
    choose(PANEL_PMODE, 0);
    const struct {
        const char* step;
        int control, value;
        std::vector<Shown> shown;
    } steps[] = {
        {"EXTEACH ON forces CONT",
         PANEL_EXTEACH,
         1,
         {{PANEL_TRIGGER, 0, 1}, {PANEL_PMODE, 0, 0}, {PANEL_POWER, kDontCare, 0}}},
        {"EXTEACH OFF frees TRIGGER",
         PANEL_EXTEACH,
         0,
         {{PANEL_TRIGGER, 0, 0}, {PANEL_DYNWINLO, kDontCare, 1}}},
        {"TRIGGER EXT1 forces OFF", PANEL_TRIGGER, 1, {{PANEL_EXTEACH, 0, 1}}},
        {"TRIGGER CONT frees EXTEACH", PANEL_TRIGGER, 0, {{PANEL_EXTEACH, 0, 0}}},
        {"TRIGGER EXT2 with EXTEACH ON", PANEL_EXTEACH, 1, {{PANEL_TRIGGER, 0, 1}}},
        {"PMODE DYN",
         PANEL_PMODE,
         1,
         {{PANEL_INTLIM, 0, 1}, {PANEL_POWER, kDontCare, 1}, {PANEL_DYNWINHI, kDontCare, 0}}},
        {"EXTEACH ON 1 forces STAT",
         PANEL_EXTEACH,
         2,
         {{PANEL_TRIGGER, 0, 1},
          {PANEL_PMODE, 0, 1},
          {PANEL_POWER, kDontCare, 0},
          {PANEL_DYNWINLO, kDontCare, 1},
          {PANEL_DYNWINHI, kDontCare, 1},
          {PANEL_INTLIM, 0, 1}}}, // as DYN left it: AdaptPmode does not run
        {"EXTEACH 3",
         PANEL_EXTEACH,
         3,
         {{PANEL_TRIGGER, 0, 1},
          {PANEL_PMODE, 0, 1},
          {PANEL_POWER, kDontCare, 1},
          {PANEL_DYNWINLO, kDontCare, 0},
          {PANEL_DYNWINHI, kDontCare, 0}}},
        {"EXTEACH OFF runs the PMODE handler",
         PANEL_EXTEACH,
         0,
         {{PANEL_TRIGGER, 0, 0},
          {PANEL_PMODE, 0, 0},
          {PANEL_POWER, kDontCare, 0},
          {PANEL_DYNWINLO, kDontCare, 1},
          {PANEL_INTLIM, 0, 0}}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        choose(s.control, s.value);
        expectShown(s.shown);
    }
    // EXTEACH and TRIGGER push each other back silently, without telling the user.
    EXPECT_TRUE(popups.popups().empty());
}

TEST_F(ModesTest, pmodeDynSetsIntlimToZeroAndTheNextSendSendsIt) {
    choose(PANEL_PMODE, 0);
    // Any nonzero limit would do, since it makes the forced 0 visible both on the panel and in the
    // sensor.
    enter(PANEL_INTLIM, 77);
    choose(PANEL_PMODE, 1);
    expectShown({{PANEL_INTLIM, 0, 1}, {PANEL_POWER, kDontCare, 1}, {PANEL_DYNWINLO, kDontCare, 0}});
    EXPECT_EQ(Program().paramVars.pmode, 1);
    press(PANEL_BUTTONSEND);
    // The forced 0 must get into the set that is sent. If only the control changed, the sensor
    // would still receive 77.
    EXPECT_EQ(sensor.ram()[INTLIM], 0);
    EXPECT_EQ(sensor.ram()[PMODE], 1);

    choose(PANEL_PMODE, 0);
    // Going back to PMODE 0 frees INTLIM but leaves it at 0, so the earlier 77 is lost.
    expectShown({{PANEL_INTLIM, 0, 0}, {PANEL_POWER, kDontCare, 0}, {PANEL_DYNWINLO, kDontCare, 1}});
}

TEST_F(ModesTest, maxcolAndOutmodeWarnWhenDirectOutputsCannotShowTheColours) {
    choose(PANEL_EVALMODE, 0);
    choose(PANEL_OUTMODE, 1);
    // The direct outputs can show five colours, so 5 passes and 6 or 7 warns, whichever of the two
    // controls was changed last. The warning does not correct the entry: the value stays and the
    // row labels follow it.
    const struct {
        const char* step;
        int control, value;
        int warnings;
        std::vector<int> rows;
    } steps[] = {
        {"6 with BINARY", PANEL_MAXCOLNO, 6, 0, ActiveRows(6)},
        {"DIRECT HI with 6", PANEL_OUTMODE, 2, 1, ActiveRows(6)},
        {"5 with DIRECT HI", PANEL_MAXCOLNO, 5, 0, ActiveRows(5)},
        {"7 with DIRECT HI", PANEL_MAXCOLNO, 7, 1, ActiveRows(7)},
        {"0", PANEL_MAXCOLNO, 0, 0, ActiveRows(0)},
        {"31 with DIRECT HI", PANEL_MAXCOLNO, 31, 1, ActiveRows(31)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Cleared in each step, so the count belongs to this one change.
        popups.clear();
        if (s.control == PANEL_OUTMODE)
            choose(s.control, s.value);
        else
            enter(s.control, s.value);
        ASSERT_EQ(popups.count(PopupRecord::Message), static_cast<std::size_t>(s.warnings));
        if (s.warnings) {
            EXPECT_EQ(popups.last()->title, "INFO!");
            EXPECT_EQ(popups.last()->text, kMaxcolWarning);
        }
        EXPECT_EQ(value(s.control), s.value) << "the value stays as set";
        EXPECT_EQ(rowLabelColours(), s.rows);
    }
}

TEST_F(ModesTest, directOutmodeWarnsOnceAboutGroupsAboveFourWhenGroupsWereOn) {
    // Three colours stay under the limit of five, so a message in this test cannot be the MAXCOL
    // one.
    enter(PANEL_MAXCOLNO, 3);
    choose(PANEL_OUTMODE, 1);
    SetTableCellVal(panels.pgroup, PGROUP_GROUPTABLE, 1, 9, 7);
    // Two rows now hold groups above 4, yet only one message is expected.
    SetTableCellVal(panels.pgroup, PGROUP_GROUPTABLE, 1, 20, 12);

    // The switch turned on without its callback: the check uses the groups setting as last read.
    SetCtrlVal(panels.pgroup, PGROUP_COLORGROUPS, 1);
    // Makes the stored setting disagree with the switch. If the check read the switch, choosing
    // OUTMODE 2 would warn here.
    Program().paramVars.colorgroup = 0;
    popups.clear();
    choose(PANEL_OUTMODE, 2);
    EXPECT_TRUE(popups.popups().empty());

    choose(PANEL_OUTMODE, 1);
    // The switch already stands at on, so one press would leave it off. Two presses bring it back
    // to on, this time through its callback, which stores the setting.
    press(PGROUP_COLORGROUPS, panels.pgroup); // off, read
    press(PGROUP_COLORGROUPS, panels.pgroup); // on, read
    ASSERT_EQ(Program().paramVars.colorgroup, 1);
    popups.clear();
    // OUTMODE 0 is direct output as well, so it warns just as 2 would.
    choose(PANEL_OUTMODE, 0);
    ASSERT_EQ(popups.count(PopupRecord::Message), 1u);
    EXPECT_NE(popups.last()->text.find("5 groups are possible!"), std::string::npos);
    // The warning only informs, and a group above the limit is not cut down.
    EXPECT_EQ(cell(PGROUP_GROUPTABLE, 1, 20, panels.pgroup), 12) << "the table keeps its values";
}

// ---------------------------------------------------------------------------------------------
// A whole set read from the sensor: AdaptPanelToParameters runs the handlers in a fixed order.

struct ReadSet {
    // Holds the words that differ from the plain set and what the panel must show after GET.
    // activeRows is given separately, since an EVALMODE of 3 makes it differ from the MAXCOLNO
    // that was read.
    const char* name;
    std::vector<std::pair<Word, uint16_t>> words;
    std::vector<Shown> shown;
    int warnings;
    int activeRows;
    // GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of
    // the struct.
    friend void PrintTo(const ReadSet& s, std::ostream* os) { *os << s.name; }
};

class ReadSetTest : public ModesTest, public ::testing::WithParamInterface<ReadSet> {};

TEST_P(ReadSetTest, panelShowsTheSetAsTheHandlersLeaveIt) {
    // Starting from the RAM content keeps valid values in the words that neither list sets, such
    // as the teach rows.
    ImageWords image = sensor.ram();
    // A plain set, then the words of the case.
    for (auto [word, v] : std::initializer_list<std::pair<Word, uint16_t>>{{PMODE, 0},
                                                                           {EVALMODE, 0},
                                                                           {INTLIM, 40},
                                                                           {MAXCOLNO, 5},
                                                                           {OUTMODE, 1},
                                                                           {TRIGGER, 0},
                                                                           {EXTEACH, 0},
                                                                           {CALCMODE, 0}})
        image[word] = v;
    // Applied after the plain set, so a word found in both lists ends with the value from the
    // case.
    for (auto [word, v] : GetParam().words)
        image[word] = v;
    setSensorWords(image);
    // Drops earlier messages, so the count below covers only the read.
    popups.clear();

    press(PANEL_BUTTONGET);
    expectShown(GetParam().shown);
    EXPECT_EQ(popups.count(PopupRecord::Message), static_cast<std::size_t>(GetParam().warnings));
    if (GetParam().warnings) {
        EXPECT_EQ(popups.last()->text, kMaxcolWarning);
    }
    EXPECT_EQ(rowLabelColours(), ActiveRows(GetParam().activeRows));
}

// Several sets contradict themselves, and the order of the handlers decides the result. With
// EXTEACH 1 and TRIGGER 2, EXTEACH wins and TRIGGER ends on 0. With EVALMODE 3, MAXCOLNO 20 and
// OUTMODE 2, the mode first forces 5 and 1, so the colour check finds nothing to report; in the
// opposite order it would warn. With EXTEACH 2 and PMODE 1, INTLIM stays at 0 and dimmed although
// PMODE ends on 0, which shows that the PMODE handler had already run. The last argument turns the
// names into test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Sets, ReadSetTest,
    ::testing::Values(
        ReadSet{"exteachOnWithTriggerExt2EndsOnCont",
                {{EXTEACH, 1}, {TRIGGER, 2}},
                {{PANEL_TRIGGER, 0, 1}, {PANEL_EXTEACH, 1, 0}},
                0,
                5},
        ReadSet{
            "exteachOn1WithPmodeDynEndsOnStat",
            {{EXTEACH, 2}, {PMODE, 1}, {INTLIM, 50}},
            {{PANEL_PMODE, 0, 1}, {PANEL_INTLIM, 0, 1}, {PANEL_POWER, kDontCare, 0}, {PANEL_TRIGGER, 0, 1}},
            0,
            5},
        ReadSet{"triggerExt1ForcesExteachOff",
                {{TRIGGER, 1}},
                {{PANEL_EXTEACH, 0, 1}, {PANEL_TRIGGER, 1, 0}},
                0,
                5},
        ReadSet{"evalmode3BeforeTheColourCheck",
                {{EVALMODE, 3}, {MAXCOLNO, 20}, {OUTMODE, 2}},
                {{PANEL_MAXCOLNO, 5, 1}, {PANEL_OUTMODE, 1, 1}},
                0,
                5},
        ReadSet{"sixColoursDirect", {{MAXCOLNO, 6}, {OUTMODE, 2}}, {{PANEL_MAXCOLNO, 6, 0}}, 1, 6},
        ReadSet{"sixColoursBinary", {{MAXCOLNO, 6}, {OUTMODE, 1}}, {{PANEL_MAXCOLNO, 6}}, 0, 6},
        ReadSet{"fiveColoursDirect", {{MAXCOLNO, 5}, {OUTMODE, 0}}, {}, 0, 5},
        ReadSet{"noColours", {{MAXCOLNO, 0}}, {}, 0, 0}, ReadSet{"allColours", {{MAXCOLNO, 31}}, {}, 0, 31}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Calculation mode.

struct CalcText {
    // An index into panelOf rather than a handle, because the handles are members of the fixture.
    int panelIndex; // 0 main, 1 recorder, 2 graph panel, 3 mean-value teach panel
    int control;
    int item; // -1: the label; otherwise the ring item
    // Indexed by the mode: text[0] belongs to X/Y INT and text[1] to s/i M.
    const char* text[2];
};

TEST_F(ModesTest, calcmodeRelabelsFourPanelsAndSendsThePanelToRam) {
    const CalcText texts[] = {
        {0, PANEL_DISPX, -1, {"X", "s"}},
        {0, PANEL_DISPY, -1, {"Y", "i"}},
        {0, PANEL_DISPINT, -1, {"INT", "M"}},
        {0, PANEL_SOURCE, 0, {"X/Y", "s/i"}},
        {0, PANEL_SOURCE, 2, {"INT", "M"}},
        {1, RECP_DISPX, -1, {"X", "s"}},
        {1, RECP_DISPINT, -1, {"INT", "M"}},
        {2, GRAPHP_DISPY, -1, {"Y", "i"}},
        {2, GRAPHP_SIGNAL, 3, {"X", "s"}},
        {2, GRAPHP_SIGNAL, 5, {"INT", "M"}},
        {3, TEACHP_DISPTPMAXDELTAXY, -1, {"MAX DELTA X/Y", "MAX DELTA s/i"}},
        {3, TEACHP_DISPTPMAXDELTAINT, -1, {"MAX DELTA INT", "MAX DELTA M"}},
        {3, TEACHP_TPVALUECTO, -1, {"VALUE CTO", "VALUE siTO"}},
        {3, TEACHP_TPTEACHITOWITH, -1, {"TEACH ITO WITH", "TEACH MTO WITH"}},
        {3, TEACHP_TPTEACHCTOWITH, 1, {"MAX DELTA (X/Y)", "MAX DELTA(s/i)"}},
        {3, TEACHP_TPTEACHITOWITH, 2, {"MAX DELTA+VALUE ITO", "MAX DELTA+VALUE MTO"}},
    };
    const char* const teachColumns[2][5] = {{"X", "Y", "CTO", "INT", "ITO"}, {"s", "i", "siTO", "M", "MTO"}};
    // Upper axis ends for each mode: the X and Y axes of PANEL_GRAPHDATA1, then the Y axis of
    // PANEL_GRAPHINT.
    const double axes[2][3] = {{4096, 4096, 4096}, {10000, 4000, 1200}};
    const int panelOf[] = {panels.panel, panels.recp, panels.graphp, panels.teachp};
    const double x[] = {1, 2};

    // Chooses a target other than RAM, so the switch to RAM made by the calculation mode can be
    // seen.
    press(PANEL_EEPROM);
    // Mode 0 comes second, so the pass also proves that the first set of texts and axes is
    // restored.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode ? "to s/i M" : "to X/Y INT");
        PlotXY(panels.panel, PANEL_GRAPHDATA1, x, x, 2, VAL_RED); // a taught colour
        int plotsBefore = 0;
        // Counted after the plot was added, so it is at least 1 and a cleared graph can be told
        // from one left alone.
        GetGraphPlotCount(panels.panel, PANEL_GRAPHDATA1, plotsBefore);
        sensor.clearReceived();
        choose(PANEL_CALCMODE, mode);
        // With no answer to wait for, the test watches what the sensor has received. The 2 s limit
        // lets a short send go on to the assertion on the count.
        WaitFor([&] { return sensor.received().size() >= 32; }, 2.0); // frames are not answered

        // Sent at once into RAM, whatever target was chosen.
        const auto orders = receivedOrders();
        ASSERT_EQ(orders.size(), 32u);
        EXPECT_EQ(orders.front(), ORDER_PARA);
        EXPECT_EQ(orders.back(), ORDER_ROW);
        EXPECT_EQ(sensor.ram()[CALCMODE], mode);
        EXPECT_EQ(Program().transactionState.target, RAM);
        EXPECT_EQ(value(PANEL_RAM), 1);
        EXPECT_EQ(value(PANEL_EEPROM), 0);
        EXPECT_EQ(value(PANEL_FILE), 0);
        EXPECT_EQ(attribute(PANEL_BUTTONSEND, ATTR_DIMMED), 0);

        for (const auto& t : texts) {
            const int p = panelOf[t.panelIndex];
            // An item below 0 picks the control's own label, any other the ring entry with that
            // index, counted from 0.
            EXPECT_EQ(t.item < 0 ? labelText(t.control, p) : itemText(t.control, t.item, p), t.text[mode])
                << "panel " << t.panelIndex << " control " << t.control << " item " << t.item;
        }
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(columnLabel(PANEL_TEACHTABLE, c), teachColumns[mode][c - 1]);
        for (int grid : {TEACHP_GRIDTPVALUES, TEACHP_GRIDTPMEAN})
            EXPECT_EQ(columnLabel(grid, 6, panels.teachp), mode ? "M" : "INT");

        int scaling = 0;
        double low = 0, high = 0;
        GetAxisScalingMode(panels.panel, PANEL_GRAPHDATA1, VAL_X_AXIS, scaling, low, high);
        EXPECT_EQ(high, axes[mode][0]);
        GetAxisScalingMode(panels.panel, PANEL_GRAPHDATA1, VAL_LEFT_YAXIS, scaling, low, high);
        EXPECT_EQ(high, axes[mode][1]);
        GetAxisScalingMode(panels.panel, PANEL_GRAPHINT, VAL_LEFT_YAXIS, scaling, low, high);
        EXPECT_EQ(high, axes[mode][2]);

        int plots = -1;
        GetGraphPlotCount(panels.panel, PANEL_GRAPHDATA1, plots);
        EXPECT_EQ(plots, mode == 1 ? 0 : plotsBefore) << "only s/i M clears the taught colours";
        // Moves the target away from RAM again, so the second pass starts with something to
        // switch, as the first did with EEPROM.
        press(PANEL_FILE);
    }
    EXPECT_TRUE(popups.popups().empty());
}

TEST_F(ModesTest, calcmodeChangeThatCannotBeSentIsReportedAndStillRelabels) {
    server.stop();
    // Stopping the server is not noticed at once. Without the wait, the mode change could still
    // find the link open and take another path.
    WaitFor([] { return LinkClosed(); }, 2.0);
    popups.clear();
    choose(PANEL_CALCMODE, 1);
    ASSERT_EQ(popups.count(PopupRecord::Message), 1u);
    EXPECT_EQ(popups.last()->text, std::string(InfoTimeoutVer) + InfoNotAllSent);
    // The texts follow the chosen mode even though the sensor did not get it, so the labels agree
    // with the panel's own setting.
    EXPECT_EQ(columnLabel(PANEL_TEACHTABLE, 3), "siTO");
    EXPECT_EQ(labelText(PANEL_DISPINT), "M");
    // The control must remain usable after the failed send, so the user can choose again.
    EXPECT_EQ(attribute(PANEL_CALCMODE, ATTR_DIMMED), 0);
}

// ---------------------------------------------------------------------------------------------

TEST_F(ModesTest, sourceShowsOneGraphAndTheReadoutsThatBelongToIt) {
    // 0 comes last, so the X/Y graph has to come back after both of the others have hidden it.
    for (int source : {1, 2, 0}) {
        choose(PANEL_SOURCE, source);
        EXPECT_EQ(shell.source, source);
        EXPECT_EQ(attribute(PANEL_GRAPHDATA1, ATTR_VISIBLE), source == 0) << "SOURCE " << source;
        EXPECT_EQ(attribute(PANEL_GRAPHRGB, ATTR_VISIBLE), source == 1) << "SOURCE " << source;
        EXPECT_EQ(attribute(PANEL_GRAPHINT, ATTR_VISIBLE), source == 2) << "SOURCE " << source;
        // These three readouts serve both source 0 and source 2, so going between those two must
        // leave them visible. Only source 1 swaps them for the colour readouts.
        for (int c : {PANEL_DISPX, PANEL_DISPY, PANEL_DISPINT})
            EXPECT_EQ(attribute(c, ATTR_VISIBLE), source != 1) << "SOURCE " << source << " control " << c;
        for (int c : {PANEL_DISPRED, PANEL_DISPGREEN, PANEL_DISPBLUE})
            EXPECT_EQ(attribute(c, ATTR_VISIBLE), source == 1) << "SOURCE " << source << " control " << c;
    }
}

} // namespace
