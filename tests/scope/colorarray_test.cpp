// SPDX-License-Identifier: Apache-2.0
// SAVE ARRAY, GET ARRAY, SET STARTUP ARRAY and the start-up colour array, in the running program.
#include "rte/core/configdir.h"
#include "scope/teach/colorarrayfile.h"
#include "scope/teach/rowcolors.h"
#include "tests/support/filebytes.h"
#include "tests/support/filesizelimit.h"
#include "voruvfixture.h"

#include <QDir>

namespace {

using hue3::test::PopupRecord;
using hue3::test::ReadAll;
using hue3::test::WriteAll;

// A file of 45 colours, entry k = 0x000100 * k + 7.
std::string CustomArrayText() {
    // Entry 0 is 7, entry 17 is 4359 and entry 44 is 11271. No value is a default colour, so an
    // entry left at its default shows up.
    std::string text;
    for (int k = 0; k < 45; ++k)
        text += std::to_string(0x000100 * k + 7) + "\r\n";
    return text;
}

// Presses the buttons of the running program and reads the outcome back from the table on screen.
class ColorArrayTest : public VoruvTest {
protected:
    int cellColour(int row) {
        int colour = -1;
        // Rows count from 0 here, as in SetRowColor, while the table counts its rows from 1.
        GetTableCellBgColor(panels.panel, PANEL_TEACHTABLE, 6, row + 1, colour);
        return colour;
    }
    std::string file(const char* name) { return dir.filePath(name).toStdString(); }
};

TEST_F(ColorArrayTest, saveThenGetRestoresEveryEntryAndRepaintsTheRows) {
    SetRowColor(0, 0x112233);
    SetRowColor(30, 0x445566);
    const std::string path = file("mine.car");
    // The answer has to be queued before the press, because the button's handler asks for the file
    // while press() runs.
    popups.queueFile(VAL_NEW_FILE_SELECTED, path);
    press(PANEL_BUTTONSAVEARRAY);
    const PopupRecord* dialog = popups.last();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title, "ColorArray");
    EXPECT_EQ(dialog->text, shell.proj_dir + "|ColorArray.car");

    SetRowColor(0, 0);
    SetRowColor(30, 0);
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path);
    press(PANEL_BUTTONGETARRAY);
    EXPECT_EQ(cellColour(0), 0x112233);
    EXPECT_EQ(cellColour(30), 0x445566);
    EXPECT_EQ(popups.count(PopupRecord::Message), 0u);

    // Entries beyond the rows travel with the file.
    WriteAll(path, CustomArrayText());
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path);
    press(PANEL_BUTTONGETARRAY);
    // Entries 31 and 44 have no table row, so they are checked in the array and not on screen.
    for (int k : {0, 30, 31, 44})
        EXPECT_EQ(rowColours.colorArray[k], 0x000100 * k + 7) << "entry " << k;
    EXPECT_EQ(cellColour(17), 0x000100 * 17 + 7);
}

TEST_F(ColorArrayTest, rejectedFileIsReportedWithItsLineAndChangesNothing) {
    const std::string path = file("broken.car");
    WriteAll(path, "255\r\n0\r\nblue\r\n");
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path);
    press(PANEL_BUTTONGETARRAY);
    ASSERT_EQ(popups.count(PopupRecord::Message), 1u);
    EXPECT_EQ(popups.last()->title, "ATTENTION!");
    EXPECT_NE(popups.last()->text.find(path), std::string::npos) << popups.last()->text;
    EXPECT_NE(popups.last()->text.find("Line 3"), std::string::npos) << popups.last()->text;
    for (int k = 0; k < 45; ++k)
        ASSERT_EQ(rowColours.colorArray[k], teachlogic::DefaultRowColour(k)) << "entry " << k;
    EXPECT_EQ(cellColour(2), teachlogic::DefaultRowColour(2));
}

TEST_F(ColorArrayTest, failedSaveIsReportedAndKeepsTheOldFile) {
    const std::string path = file("old.car");
    WriteAll(path, "old");
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path);
    {
        // 45 fields of 12 bytes would make 540 bytes, so the limit falls inside the ninth field.
        hue3::test::FileSizeLimit full(100); // the disk fills up part-way through the new file
        press(PANEL_BUTTONSAVEARRAY);
    }
    ASSERT_EQ(popups.count(PopupRecord::Message), 1u);
    EXPECT_EQ(popups.last()->title, "ATTENTION!");
    EXPECT_NE(popups.last()->text.find(path), std::string::npos);
    EXPECT_EQ(ReadAll(path), "old");
    // The trailing star and the Hidden flag also catch a temporary file left beside the old one
    // under a longer name.
    EXPECT_EQ(QDir(dir.path()).entryList({"old.car*"}, QDir::Files | QDir::Hidden), QStringList{"old.car"});
}

TEST_F(ColorArrayTest, cancelledDialogsWriteNothing) {
    press(PANEL_BUTTONSAVEARRAY);
    press(PANEL_BUTTONSETSTARTUPARRAY);
    press(PANEL_BUTTONGETARRAY);
    EXPECT_EQ(popups.count(PopupRecord::Message), 0u);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(shell.startupPathFileName)));
    EXPECT_EQ(QDir(dir.path()).entryList({"*.car"}).size(), 0);
}

TEST_F(ColorArrayTest, setStartupArrayNamesEvenANewFileAndSaysWhich) {
    const std::string path = file("not-yet.car");
    popups.queueFile(VAL_NEW_FILE_SELECTED, path);
    press(PANEL_BUTTONSETSTARTUPARRAY);
    ASSERT_EQ(popups.count(PopupRecord::Message), 1u);
    EXPECT_EQ(popups.last()->title, "Startup File is:");
    EXPECT_EQ(popups.last()->text, path);
    const std::string bytes = ReadAll(shell.startupPathFileName);
    ASSERT_EQ(bytes.size(), 260u);
    // One character more than the path is compared, to take in its closing zero byte.
    EXPECT_EQ(bytes.substr(0, path.size() + 1), path + std::string(1, '\0'));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path))) << "the named file is not written";
}

// The program started with a start-up path file prepared beforehand.
struct StartupCase {
    const char* name;
    std::string pathFile;  // bytes of "StartupPath.sup"; "@" stands for the array file's path
    std::string arrayFile; // contents of the array file; empty: no such file
    bool loaded;           // the custom colours show
    bool reported;         // one line on stderr
};

void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupArrayTest : public ColorArrayTest, public ::testing::WithParamInterface<StartupCase> {
protected:
    // Lays out the files that the program then looks for while it starts; the test body runs after
    // that and checks the outcome.
    void beforeStart() override {
        const StartupCase& c = GetParam();
        const std::string arrayPath = file("start.car");
        if (!c.arrayFile.empty()) WriteAll(arrayPath, c.arrayFile);
        std::string bytes = c.pathFile;
        if (const auto at = bytes.find('@'); at != std::string::npos) bytes.replace(at, 1, arrayPath);
        // Only a case with "@" is filled up to 260 bytes. The search is in c.pathFile because the
        // "@" in bytes is already replaced. The malformed cases keep their 260 and 404 bytes.
        if (bytes.size() < 260 && c.pathFile.find('@') != std::string::npos) bytes.resize(260, '\0');
        WriteAll(JoinPath(GetConfigDir(), "StartupPath.sup"), bytes);
        // Starts from fresh values, so that colours set earlier cannot pass for loaded ones.
        rowColours = RowColours{};
        // Capturing begins before the program starts, so that its start-up messages are caught;
        // the test body ends it with GetCapturedStderr().
        testing::internal::CaptureStderr();
    }
};

TEST_P(StartupArrayTest, isLoadedAtStartOrPassedOverWithTheDefaults) {
    const std::string err = testing::internal::GetCapturedStderr();
    const StartupCase& c = GetParam();
    const int expected0 = c.loaded ? 7 : 0xFF0000;
    const int expected44 = c.loaded ? 0x000100 * 44 + 7 : teachlogic::DefaultRowColour(44);
    EXPECT_EQ(cellColour(0), expected0);
    EXPECT_EQ(rowColours.colorArray[44], expected44);
    EXPECT_EQ(cellColour(20), c.loaded ? 0x000100 * 20 + 7 : teachlogic::DefaultRowColour(20));
    // Either file name counts, because the fault may lie in the path file or in the array file it
    // names.
    const bool said =
        err.find("StartupPath.sup") != std::string::npos || err.find("start.car") != std::string::npos;
    EXPECT_EQ(said, c.reported) << err;
}

// A missing array file is passed over silently, while one with 2 colours instead of 45 is
// reported. The last case has its first zero byte at offset 400, past the 260-byte field. The
// names become part of the test names, so they must stay letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Start, StartupArrayTest,
                         ::testing::Values(StartupCase{"loaded", "@", CustomArrayText(), true, false},
                                           StartupCase{"arrayFileMissing", "@", "", false, false},
                                           StartupCase{"arrayFileBad", "@", "1\r\n2\r\n", false, true},
                                           StartupCase{"noZeroByte", std::string(260, 'x'), "", false, true},
                                           StartupCase{"pathLongerThanItsField",
                                                       std::string(400, 'x') + std::string(4, '\0'), "",
                                                       false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
