// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/colorarrayfile.h"

#include "rte/core/fileutil.h"
#include "tests/support/filebytes.h"
#include "tests/support/filesizelimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using hue3::test::ReadAll;
using hue3::test::WriteAll;

// The 45 entries repeat these fifteen colours three times. They are spelled out so that the
// expected text does not come from DefaultRowColour(), which filled the array being saved.
constexpr int kDefaults[] = {16711680, 8453888,  255,     0,        16744640, 16776960, 8421376, 8388736,
                             8454143,  16711808, 4194432, 16711935, 32768,    4227200,  8388608};

// Gives each test a directory of its own and an array of default colours, against which a failed
// load can be shown to have changed nothing.
class ColorArrayFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int k = 0; k < colorarrayfile::kColours; ++k)
            colours[k] = teachlogic::DefaultRowColour(k);
    }
    std::string path(const char* name) { return dir.filePath(name).toStdString(); }
    // Values start at 1000, so Lines(2) gives "1000\r\n1001\r\n". None of the values used here is
    // a default colour, so a loaded entry cannot be mistaken for an untouched one.
    static std::string Lines(int count, const char* eol = "\r\n") {
        std::string text;
        for (int k = 0; k < count; ++k)
            text += std::to_string(1000 + k) + eol;
        return text;
    }

    QTemporaryDir dir;
    int colours[colorarrayfile::kColours];
};

TEST_F(ColorArrayFileTest, defaultColoursAreFortyFiveTenCharacterFields) {
    ASSERT_TRUE(colorarrayfile::Save(path("ColorArray.car"), colours).ok);
    std::string expected;
    for (int k = 0; k < 45; ++k) {
        char field[16];
        // The number is right-aligned: 255 becomes seven spaces and "255". With CR, LF and the
        // closing zero a field takes 13 of the 16 bytes.
        std::snprintf(field, sizeof field, "%10d\r\n", kDefaults[k % 15]);
        expected += field;
    }
    EXPECT_EQ(ReadAll(path("ColorArray.car")), expected);
}

TEST_F(ColorArrayFileTest, roundTripKeepsEveryEntryIncludingThoseBeyondTheRows) {
    // The three bytes are k, 2k and 3k, at most 132 for entry 44, so nothing carries over and
    // swapped bytes would show.
    for (int k = 0; k < colorarrayfile::kColours; ++k)
        colours[k] = 0x010203 * k;
    ASSERT_TRUE(colorarrayfile::Save(path("a.car"), colours).ok);
    int back[colorarrayfile::kColours] = {};
    ASSERT_TRUE(colorarrayfile::Load(path("a.car"), back).ok);
    for (int k = 0; k < colorarrayfile::kColours; ++k)
        EXPECT_EQ(back[k], 0x010203 * k) << "entry " << k;
}

TEST_F(ColorArrayFileTest, readerTakesLineFeedsAndBlankLines) {
    // Blank lines before and after are not counted as colours, so 1000 still lands in entry 0.
    WriteAll(path("lf.car"), "\n" + Lines(45, "\n") + "\n\n");
    ASSERT_TRUE(colorarrayfile::Load(path("lf.car"), colours).ok);
    EXPECT_EQ(colours[0], 1000);
    EXPECT_EQ(colours[44], 1044);
}

TEST_F(ColorArrayFileTest, badFilesAreRejectedNamingTheLineAndChangeNothing) {
    // In the text, negative and 24-bit cases the bad line brings the count to exactly 45, so that
    // line alone is at fault. 16777216 is one more than the largest 24-bit colour. The oversized
    // file has 270 bytes of colours and 20000 of line feeds, so its size is the reason for
    // refusing it, not the blank lines.
    const struct {
        const char* name;
        std::string content;
        const char* says;
    } cases[] = {
        {"fewer", Lines(44), "holds 44 colours instead of 45"},
        {"empty", "", "holds 0 colours"},
        {"text", Lines(10) + "red\r\n" + Lines(34), "Line 11 "},
        {"negative", Lines(3) + "-1\r\n" + Lines(41), "Line 4 "},
        {"beyond 24 bits", Lines(44) + "16777216\r\n", "Line 45 "},
        {"a parameter file", Lines(202), "Line 46 holds a colour beyond the 45"},
        {"number and text", "12 apples\r\n" + Lines(44), "Line 1 "},
        {"oversized", Lines(45) + std::string(20000, '\n'), "at most 16384 bytes"},
    };
    for (const auto& c : cases) {
        WriteAll(path("bad.car"), c.content);
        const auto result = colorarrayfile::Load(path("bad.car"), colours);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << c.name << ": " << result.error;
        // The array is not refilled between the cases, so a change made by one would also show in
        // those after it.
        EXPECT_EQ(colours[0], 0xFF0000) << c.name << ": the array is untouched";
        EXPECT_EQ(colours[44], teachlogic::DefaultRowColour(44)) << c.name;
    }
    EXPECT_FALSE(colorarrayfile::Load(path("missing.car"), colours).ok);
}

TEST_F(ColorArrayFileTest, failedSaveKeepsThePreviousFileAndLeavesNothingBeside) {
    WriteAll(path("keep.car"), "previous");
    {
        hue3::test::FileSizeLimit full(100); // the disk fills up part-way through the new file
        EXPECT_FALSE(colorarrayfile::Save(path("keep.car"), colours).ok);
    }
    EXPECT_EQ(ReadAll(path("keep.car")), "previous");
    // Lists hidden files too, so a temporary file left under any name fails the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.car"});
    EXPECT_FALSE(colorarrayfile::Save(path("no/such/dir.car"), colours).ok);
}

TEST_F(ColorArrayFileTest, startupPathFileIsAlways260BytesWithThePathAndZeros) {
    const std::string file = path("StartupPath.sup");
    // 259 characters is the longest path that fits: with the zero byte it fills the 260 exactly.
    for (const std::string& named : {std::string("C:/x.car"), std::string(259, 'p')}) {
        ASSERT_TRUE(colorarrayfile::SaveStartupPath(file, named).ok);
        const std::string bytes = ReadAll(file);
        ASSERT_EQ(bytes.size(), 260u);
        EXPECT_EQ(bytes.substr(0, named.size()), named);
        EXPECT_EQ(bytes.find_first_not_of('\0', named.size()), std::string::npos);
        std::string back;
        ASSERT_TRUE(colorarrayfile::LoadStartupPath(file, back).ok);
        EXPECT_EQ(back, named);
    }
    EXPECT_FALSE(colorarrayfile::SaveStartupPath(file, std::string(260, 'p')).ok)
        << "no room for the zero byte";
}

TEST_F(ColorArrayFileTest, badStartupPathFilesNameNoFile) {
    // The sizes are 260, 320, 18 and 260 bytes. The second does hold a zero byte, but at offset
    // 300, outside the field; the last has the right size and names nothing.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no zero byte", std::string(260, 'a')},
        {"longer than its field", std::string(300, 'a') + std::string(20, '\0')},
        {"short", std::string("C:/x.car") + std::string(10, '\0')},
        {"empty path", std::string(260, '\0')},
    };
    for (const auto& c : cases) {
        WriteAll(path("StartupPath.sup"), c.bytes);
        std::string named = "unchanged";
        EXPECT_FALSE(colorarrayfile::LoadStartupPath(path("StartupPath.sup"), named).ok) << c.name;
        EXPECT_EQ(named, "unchanged") << c.name;
    }
}

// Files read at every start are looked at by size first: whatever lies there under the name, however
// large, costs no time and no memory, and a pipe does not hold the start up.
TEST_F(ColorArrayFileTest, oversizedOrOddStartFilesAreRefusedWithoutBeingRead) {
    const struct {
        const char* name;
        long long size; // 0: a named pipe
        const char* says;
    } kinds[] = {
        {"ten megabytes", 10LL << 20, "10485760 bytes"},
        {"eight gigabytes, sparse", 8LL << 30, "8589934592 bytes"},
        {"a pipe", 0, "cannot be opened"},
    };
    for (const auto& k : kinds) {
        for (const bool startupPath : {true, false}) {
            const std::string file = path(startupPath ? "StartupPath.sup" : "big.car");
            // The name is used again by the next kind, and mkfifo() fails on a name that exists.
            QFile::remove(QString::fromStdString(file));
            if (k.size > 0) {
                // f closes at the end of this block, so the file has its full size before the
                // loader looks at it.
                QFile f(QString::fromStdString(file));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                if (k.size <= (10LL << 20))
                    f.write(QByteArray(static_cast<int>(k.size), 'p')); // written out
                else
                    ASSERT_TRUE(f.resize(k.size)); // a hole: reading it whole would take minutes
            } else {
                // Opening a pipe for reading normally blocks until a writer appears, and none does
                // here, so a plain open would hang the test.
                ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
            }
            const double start = Timer();
            std::string named = "unchanged";
            const auto result = startupPath ? colorarrayfile::LoadStartupPath(file, named)
                                            : colorarrayfile::Load(file, colours);
            EXPECT_LT(Timer() - start, 0.1) << k.name;
            EXPECT_FALSE(result.ok) << k.name;
            EXPECT_NE(result.error.find(k.says), std::string::npos) << k.name << ": " << result.error;
            EXPECT_EQ(named, "unchanged") << k.name;
            EXPECT_EQ(colours[0], 0xFF0000) << k.name << ": the array is untouched";
        }
    }
}

} // namespace
