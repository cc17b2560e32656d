// SPDX-License-Identifier: Apache-2.0
#include "link/parameterfile.h"
#include "tests/support/filebytes.h"
#include "tests/support/filesizelimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace {

using hue3::test::ReadAll;
using hue3::test::WriteAll;

// Saves and loads a parameter image of 202 words as a text file in a temporary directory. The
// fixture fills an image with known values; the tests check the exact layout, the round trip,
// tolerated blanks and a table of files that Load must refuse. Failure must leave things as they
// were: a refused load keeps the caller's image, a failed save the previous file.
class ParameterFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path = dir.filePath("init.dat").toStdString();
    std::uint16_t image[parameterfile::kWords] = {};

    void SetUp() override {
        // The largest product, 201 * 321 = 64521, still fits in 16 bits, so no value wraps.
        for (int i = 0; i < parameterfile::kWords; ++i)
            image[i] = static_cast<std::uint16_t>(i * 321);
        image[15] = 65535; // frei16
        image[201] = 7;    // group word of the last teach row
    }
};

TEST_F(ParameterFileTest, saveWrites202FixedWidthLinesWithCrLf) {
    ASSERT_TRUE(parameterfile::Save(path, image).ok);
    const std::string text = ReadAll(path);
    // A line is ten characters of right-aligned number plus CR and LF, so word 15 starts at byte
    // 15 * 12 = 180.
    EXPECT_EQ(text.size(), 202u * 12u);
    EXPECT_EQ(text.substr(15 * 12, 12), "     65535\r\n");
    EXPECT_EQ(text.substr(201 * 12, 12), "         7\r\n");
}

TEST_F(ParameterFileTest, roundTripRestoresEveryWord) {
    ASSERT_TRUE(parameterfile::Save(path, image).ok);
    std::uint16_t back[parameterfile::kWords] = {};
    ASSERT_TRUE(parameterfile::Load(path, back).ok);
    for (int i = 0; i < parameterfile::kWords; ++i)
        EXPECT_EQ(back[i], image[i]) << "word " << i;
}

TEST_F(ParameterFileTest, loadToleratesPaddingAndBlankLines) {
    std::string text;
    // Odd words get a leading tab, and each number is followed by two blanks and an empty line.
    for (int i = 0; i < parameterfile::kWords; ++i)
        text += (i % 2 ? "\t" : "") + std::to_string(i) + "  \n\n";
    WriteAll(path, text);
    std::uint16_t back[parameterfile::kWords] = {};
    ASSERT_TRUE(parameterfile::Load(path, back).ok);
    EXPECT_EQ(back[201], 201);
}

struct BadFile {
    const char* name;
    // A std::string with an explicit length, because some contents hold zero bytes that would end
    // a C string.
    std::string content;
    const char* expectedInError;
    // Lets a failing case print its short name instead of the whole file content.
    friend void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }
};

class ParameterFileRejects : public ParameterFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ParameterFileRejects, leavesImageUntouchedAndNamesTheProblem) {
    WriteAll(path, GetParam().content);
    // Load writes into the fixture's image, so a copy is needed to prove that a refused file
    // changed none of its words, even where valid numbers precede the bad line.
    std::uint16_t before[parameterfile::kWords];
    std::copy(std::begin(image), std::end(image), before);
    const auto result = parameterfile::Load(path, image);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(GetParam().expectedInError), std::string::npos) << result.error;
    EXPECT_TRUE(std::equal(std::begin(image), std::end(image), before));
}

std::string Lines(int n, const std::string& value = "1") {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += value + "\r\n";
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, ParameterFileRejects,
    ::testing::Values(BadFile{"tooShort", Lines(201), "201 numbers"}, BadFile{"empty", "", "0 numbers"},
                      BadFile{"wordTooLarge", Lines(6) + "65536\r\n" + Lines(195), "Line 7"},
                      BadFile{"negative", Lines(3) + "-1\r\n" + Lines(198), "Line 4"},
                      BadFile{"notANumber", Lines(10) + "12abc\r\n" + Lines(191), "Line 11"},
                      BadFile{"binaryGarbage", std::string("\x01\xff\x00\x7f", 4) + "\n" + Lines(201),
                              "Line 1"},
                      // More than a set: whatever follows the 202nd number (past blank lines) is named.
                      BadFile{"extraNumber", Lines(202) + "\r\n" + Lines(1, "7"), "Line 204 follows the 202"},
                      BadFile{"extraText", Lines(202) + "end of set\r\n", "Line 203 follows the 202"},
                      BadFile{"extraBinary", Lines(202) + std::string("\x00\x01\xfe", 3), "Line 203 follows"},
                      BadFile{"secondSet", Lines(404), "Line 203 follows"},
                      // Larger than any parameter file, refused by its size before it is read.
                      BadFile{"oversized", Lines(202) + std::string(70000, ' '), "at most 65536 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterFileTest, loadOfMissingFileFails) {
    EXPECT_FALSE(parameterfile::Load(dir.filePath("nothere.dat").toStdString(), image).ok);
}

TEST_F(ParameterFileTest, failedSaveKeepsThePreviousFile) {
    WriteAll(path, "previous");
    {
        // The disk fills up part-way through the new file.
        hue3::test::FileSizeLimit full(100);
        // A full file takes 2424 bytes, so the limit of 100 stops the save early.
        EXPECT_FALSE(parameterfile::Save(path, image).ok);
    }
    // Hidden files are listed too, so a partial file left behind under another name would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"init.dat"});
    EXPECT_EQ(ReadAll(path), "previous");
}

} // namespace
