// SPDX-License-Identifier: Apache-2.0
// The memory target's select buttons and SEND/GET with FILE: the parameter file written, read back,
// refused when it is not a whole parameter set, and a failed save that keeps the previous file.
#include "common/core/programstate.h"
#include "tests/scope/voruvfixture.h"
#include "tests/support/filebytes.h"
#include "tests/support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

using hue3::test::ReadAll;
using hue3::test::WriteAll;

using hue3::test::PopupRecord;

// Drives the operator program through its select buttons, SEND and GET, and judges each command by
// the panel, the file on disk and the popups. A typical test fills the panel with a recognisable
// set, takes a snapshot with panelSet and compares it after the command. A popup's answer is
// queued before the button is pressed, because the popup is opened and answered while the click is
// still running. The parameterised suites put bad files, failed saves and words the panel cannot
// show through the same fixture.
constexpr int kWordControls[] = {PANEL_POWER,    PANEL_PMODE,    PANEL_AVERAGE, PANEL_EVALMODE, PANEL_HOLD,
                                 PANEL_INTLIM,   PANEL_MAXCOLNO, PANEL_OUTMODE, PANEL_TRIGGER,  PANEL_EXTEACH,
                                 PANEL_CALCMODE, PANEL_DYNWINLO, PANEL_DYNWINHI};

// A parameter file as SEND writes it.
std::string FileText(const ImageWords& image) {
    std::string text;
    char line[16];
    for (uint16_t word : image) {
        // A 16-bit word has at most five digits, so the width of ten pads every value to the same
        // length: 101 becomes seven blanks and the digits. With CR LF that makes 12 characters,
        // which fit the buffer with the terminating null.
        std::snprintf(line, sizeof line, "%10u\r\n", static_cast<unsigned>(word));
        text += line;
    }
    return text;
}

// Only text closed by CR LF counts as a line, so a last word written without its line end shows up
// as one line too few. An empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

class TransferTest : public VoruvTest {
protected:
    void beforeStart() override {
        // Starting from the sensor's own RAM leaves the other words as they were; setSensorWords
        // passes on words 0-15 only.
        ImageWords image = sensor.ram();
        image[14] = 1515; // the two words the program does not interpret
        image[15] = 1616;
        setSensorWords(image);
    }

    std::string path(const char* name) { return dir.filePath(name).toStdString(); }

    // What the panel shows of a parameter set: the 13 word controls, the colour-groups switch, the
    // teach table and the group table.
    std::vector<int> panelSet() {
        // The fixed order lets two snapshots be compared element by element. A snapshot has 13 + 1
        // + 31 * 6 = 200 values against 202 words in a file; the two left out are words 14 and 15,
        // so a test that cares about those must look elsewhere.
        std::vector<int> set;
        for (int control : kWordControls)
            set.push_back(value(control));
        set.push_back(value(PGROUP_COLORGROUPS, panels.pgroup));
        for (int row = 1; row <= 31; ++row) {
            for (int column = 1; column <= 5; ++column)
                set.push_back(cell(PANEL_TEACHTABLE, column, row));
            set.push_back(cell(PGROUP_GROUPTABLE, 1, row, panels.pgroup));
        }
        return set;
    }
    // Each seed from 1 to 3 gives its own value in every field written here, so a leftover from
    // another seed cannot pass for the right set: the first teach cell is 1011 for seed 1 and 2011
    // for seed 2. The other word controls and the colour-groups switch stay as they are.
    void fillPanel(int seed) {
        enter(PANEL_POWER, 100 + seed);
        enter(PANEL_AVERAGE, 10 + seed);
        enter(PANEL_HOLD, 20 + seed);
        enter(PANEL_INTLIM, 30 + seed);
        enter(PANEL_MAXCOLNO, 3 + seed);
        for (int row = 1; row <= 31; ++row) {
            for (int column = 1; column <= 5; ++column)
                SetTableCellVal(panels.panel, PANEL_TEACHTABLE, column, row, seed * 1000 + row * 10 + column);
            SetTableCellVal(panels.pgroup, PGROUP_GROUPTABLE, 1, row, (row + seed) % 31);
        }
    }
};

// ---------------------------------------------------------------------------------------------

TEST_F(TransferTest, exactlyOneSelectButtonIsOnAndItIsTheTarget) {
    // The steps run in one program without a reset, so each expected target depends on the button
    // the step before left on; moving a row changes the meaning of those after it.
    const struct {
        int pressed;
        int target;
    } steps[] = {
        {PANEL_RAM, RAM},       // RAM clicked while on comes straight back on
        {PANEL_EEPROM, EEPROM}, // on: the others go off
        {PANEL_FILE, DATFILE},  //
        {PANEL_FILE, RAM},      // FILE turned off falls back to RAM
        {PANEL_EEPROM, EEPROM}, //
        {PANEL_EEPROM, RAM},    // so does EEPROM
        {PANEL_FILE, DATFILE},  //
        {PANEL_RAM, RAM},       // RAM on from FILE
    };
    for (const auto& s : steps) {
        press(s.pressed);
        EXPECT_EQ(Program().transactionState.target, s.target) << "after pressing " << s.pressed;
        EXPECT_EQ(value(PANEL_RAM), s.target == RAM);
        EXPECT_EQ(value(PANEL_EEPROM), s.target == EEPROM);
        EXPECT_EQ(value(PANEL_FILE), s.target == DATFILE);
    }
}

TEST_F(TransferTest, sendToFileThenGetFromFileRestoresPanelTeachTableAndGroupTable) {
    press(PANEL_FILE);
    fillPanel(1);
    SetCtrlVal(panels.pgroup, PGROUP_COLORGROUPS, 1);
    SetTableCellVal(panels.pgroup, PGROUP_GROUPTABLE, 1, 31, 27);
    const std::vector<int> sent = panelSet();
    const std::string file = path("init.dat");
    // These 14 bytes must be gone afterwards: had SEND appended, the size checked below would be
    // 2438 and not 2424.
    WriteAll(file, "an older set\r\n"); // replaced without asking

    popups.queueFile(VAL_EXISTING_FILE_SELECTED, file);
    const double start = Timer();
    press(PANEL_BUTTONSEND);
    EXPECT_GE(Timer() - start, 0.5) << "the wait after a send holds for a file too";

    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->kind, PopupRecord::SelectFile);
    EXPECT_EQ(popups.last()->title, "init");
    EXPECT_EQ(popups.last()->text, shell.proj_dir + "|init.dat");
    // SetUp clears the sensor's record once the program has started, so start-up traffic does not
    // count here.
    EXPECT_TRUE(receivedOrders().empty()) << "a file transfer does not talk to the sensor";

    const std::string text = ReadAll(file);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 202u);
    EXPECT_EQ(text.size(), 202u * 12u) << "ten characters and CR LF per word";
    EXPECT_EQ(lines[0], "       101");
    EXPECT_EQ(lines[14], "      1515");
    EXPECT_EQ(lines[15], "      1616") << "line 16 is frei16";
    EXPECT_EQ(lines[16], "      1011") << "line 17 is X of teach row 0";
    // After the 16 single words come six per teach row, so this one is word 16 + 6 * 30 + 5 = 201.
    EXPECT_EQ(lines[201], "        27") << "the last line is the group word of teach row 30";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file + ".tmp")));

    // Without these changes a GET that did nothing would pass. frei16 is cleared separately, as
    // panelSet does not cover it.
    fillPanel(2);
    SetCtrlVal(panels.pgroup, PGROUP_COLORGROUPS, 0);
    Program().paramVars.frei16 = 0;
    ASSERT_NE(panelSet(), sent);

    popups.queueFile(VAL_EXISTING_FILE_SELECTED, file);
    press(PANEL_BUTTONGET);
    EXPECT_EQ(panelSet(), sent);
    EXPECT_EQ(Program().paramVars.frei16, 1616);
    EXPECT_EQ(Program().paramVars.maxcolno, 4);
    EXPECT_EQ(popups.count(PopupRecord::Message), 0u);
    EXPECT_TRUE(receivedOrders().empty());
}

TEST_F(TransferTest, seventhLineOfFortyLoadsAsThirtyOneColours) {
    ImageWords image = sensor.ram();
    image[6] = 40;
    image[7] = 1; // BINARY: 31 colours are allowed
    const std::string file = path("forty.dat");
    WriteAll(file, FileText(image));
    press(PANEL_FILE);
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, file);
    press(PANEL_BUTTONGET);
    EXPECT_EQ(value(PANEL_MAXCOLNO), 31);
    EXPECT_EQ(Program().paramVars.maxcolno, 31);
    // The cut from 40 to 31 is silent, unlike the replaced words in UnshownWordsTest.
    EXPECT_EQ(popups.count(PopupRecord::Message), 0u);
}

TEST_F(TransferTest, cancelledFileChoiceEndsTheCommandSilently) {
    press(PANEL_FILE);
    const std::vector<int> before = panelSet();
    popups.queueFile(VAL_NO_FILE_SELECTED);
    press(PANEL_BUTTONSEND);
    popups.queueFile(VAL_NO_FILE_SELECTED);
    press(PANEL_BUTTONGET);
    EXPECT_EQ(popups.popups().size(), 2u);
    EXPECT_EQ(popups.count(PopupRecord::Message), 0u);
    EXPECT_EQ(panelSet(), before);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.dat", "*.tmp"}).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// A file that is not a whole parameter set is refused with one popup naming the file and the line,
// and the image, the variables and the panel stay as they were.

struct BadFile {
    const char* name;
    std::string content; // not written for "missing"
    const char* problem;
    // GoogleTest calls this to print the parameter, so a failure shows the short name instead of
    // raw bytes.
    friend void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }
};

std::string Words(int n, const std::string& word = "       100") {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += word + "\r\n";
    return s;
}

class RejectedFileTest : public TransferTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(RejectedFileTest, leavesImageVariablesAndPanelUntouched) {
    const BadFile& bad = GetParam();
    const std::string file = path("bad.dat");
    // The file must really be absent in the "missing" case: any file written here could be opened,
    // and the refusal would then be about its contents.
    if (std::string(bad.name) != "missing") WriteAll(file, bad.content);
    press(PANEL_FILE);
    fillPanel(3); // edits not yet sent: the image and the variables still hold the sensor's set
    // Copies of the state that a half-done GET would have overwritten; image has to stay an array,
    // as sizeof gives the length for both the copy and the comparison.
    uint16_t image[kImageWords];
    std::memcpy(image, Program().linkData.pp, sizeof image);
    const ParameterVars vars = Program().paramVars;
    const std::vector<int> shown = panelSet();

    popups.queueFile(VAL_EXISTING_FILE_SELECTED, file);
    press(PANEL_BUTTONGET);

    ASSERT_EQ(popups.count(PopupRecord::Message), 1u);
    EXPECT_EQ(popups.last()->title, "ATTENTION!");
    EXPECT_NE(popups.last()->text.find("ATTENTION!"), std::string::npos);
    EXPECT_NE(popups.last()->text.find(file), std::string::npos) << popups.last()->text;
    EXPECT_NE(popups.last()->text.find(bad.problem), std::string::npos) << popups.last()->text;
    EXPECT_EQ(std::memcmp(image, Program().linkData.pp, sizeof image), 0);
    EXPECT_EQ(std::memcmp(&vars, &Program().paramVars, sizeof vars), 0);
    EXPECT_EQ(panelSet(), shown);
    EXPECT_EQ(attribute(PANEL_BUTTONGET, ATTR_DIMMED), 0);
}

// In the three cases with a bad line the good lines fill up to the full 202, as in 6 + 1 + 195, so
// the count is right and only that line can cause the refusal.
INSTANTIATE_TEST_SUITE_P(
    Files, RejectedFileTest,
    ::testing::Values(BadFile{"missing", "", "cannot be opened"},
                      BadFile{"twoHundredOneWords", Words(201), "201 numbers"},
                      BadFile{"empty", "", "0 numbers"},
                      BadFile{"wordAbove65535", Words(6) + "     65536\r\n" + Words(195), "Line 7"},
                      BadFile{"negativeWord", Words(3) + "        -1\r\n" + Words(198), "Line 4"},
                      BadFile{"notANumber", Words(10) + "     12abc\r\n" + Words(191), "Line 11"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A save that fails is reported the same way and never destroys the file that was there.

struct BadSave {
    const char* name;
    const char* target;    // the file chosen, inside the temporary directory
    const char* directory; // made there first
    bool previous;         // a file from an earlier save is there
    bool diskFills;        // the disk fills up part-way through the new file
};

class FailedSaveTest : public TransferTest, public ::testing::WithParamInterface<BadSave> {};

TEST_P(FailedSaveTest, isReportedAndKeepsWhatWasThere) {
    const BadSave& bad = GetParam();
    const std::string file = path(bad.target);
    if (std::string(bad.directory) != "") {
        ASSERT_TRUE(QDir(dir.path()).mkpath(bad.directory));
    }
    if (bad.previous) WriteAll(file, "previous set\r\n");

    press(PANEL_FILE);
    // Hidden entries are included so that a leftover temporary file is found whatever it is
    // called. The listing has to come after the directory and the earlier save are made, or it
    // would differ without SEND having left anything.
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    popups.queueFile(VAL_NEW_FILE_SELECTED, file);
    {
        // The optional ends with this block, so the limit is held for SEND alone and not for the
        // reading back below.
        std::optional<hue3::test::FileSizeLimit> full;
        // A whole set takes 202 * 12 = 2424 bytes, so a limit of 1000 is hit in the 84th line,
        // after 83 * 12 = 996 bytes.
        if (bad.diskFills) full.emplace(1000);
        press(PANEL_BUTTONSEND);
    }

    ASSERT_EQ(popups.count(PopupRecord::Message), 1u);
    EXPECT_EQ(popups.last()->title, "ATTENTION!");
    EXPECT_NE(popups.last()->text.find(file), std::string::npos) << popups.last()->text;
    if (bad.previous) {
        EXPECT_EQ(ReadAll(file), "previous set\r\n");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before)
        << "nothing is left beside it";
    EXPECT_EQ(attribute(PANEL_BUTTONSEND, ATTR_DIMMED), 0);
}

// For targetIsADirectory the directory made first bears the name of the target itself, so SEND
// meets a directory where the file should go.
INSTANTIATE_TEST_SUITE_P(Saves, FailedSaveTest,
                         ::testing::Values(BadSave{"diskFull", "init.dat", "", true, true},
                                           BadSave{"targetIsADirectory", "set.dat", "set.dat", false, false},
                                           BadSave{"noSuchDirectory", "gone/init.dat", "", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Words the panel cannot show (from the sensor or a parameter file edited by hand) are named in one
// popup with what the panel shows instead, since that is what a later SEND would send.

class UnshownWordsTest : public TransferTest, public ::testing::WithParamInterface<bool /* from a file */> {};

TEST_P(UnshownWordsTest, areNamedInOneAttentionPopupWithWhatThePanelShows) {
    ImageWords image = sensor.ram();
    image[3] = 200;   // EVALMODE
    image[7] = 99;    // OUTMODE
    image[2] = 65535; // AVERAGE
    if (GetParam()) {
        const std::string file = path("edited.dat");
        WriteAll(file, FileText(image));
        press(PANEL_FILE);
        popups.queueFile(VAL_EXISTING_FILE_SELECTED, file);
    } else {
        // RAM is the target from the start, so the sensor case presses no select button.
        setSensorWords(image);
    }
    press(PANEL_BUTTONGET);

    ASSERT_EQ(popups.count(PopupRecord::Message), 1u);
    const PopupRecord& popup = *popups.last();
    EXPECT_EQ(popup.title, "ATTENTION!");
    // The replacement is read from the panel rather than written here: the test pins that popup
    // and panel agree, not which value the program chooses.
    for (const auto& [name, value, control] :
         {std::tuple{"EVALMODE", 200, PANEL_EVALMODE}, std::tuple{"OUTMODE", 99, PANEL_OUTMODE},
          std::tuple{"AVERAGE", 65535, PANEL_AVERAGE}}) {
        const std::string line = std::string(name) + " = " + std::to_string(value) + ", shown as " +
                                 std::to_string(this->value(control));
        EXPECT_NE(popup.text.find(line), std::string::npos) << line << " in " << popup.text;
    }
    EXPECT_EQ(popup.text.find("POWER ="), std::string::npos) << "words shown as they are are not named";
}

INSTANTIATE_TEST_SUITE_P(FromSensorAndFile, UnshownWordsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "file" : "sensor";
                         });

} // namespace
