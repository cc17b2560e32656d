// SPDX-License-Identifier: Apache-2.0
#include "common/core/addresshistory.h"
#include "rte/core/fileutil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace {

using Entries = std::vector<std::string>;

// Builds one line as Save is expected to write it: the text padded with zero bytes to kFieldBytes,
// then CR LF, 102 bytes in all. resize would also cut a longer text, so pass at most 100
// characters.
std::string Field(const std::string& text) {
    std::string line = text;
    line.resize(addresshistory::kFieldBytes, '\0');
    return line + "\r\n";
}

class AddressHistoryTest : public ::testing::Test {
protected:
    // Must stay ahead of path, whose initializer uses it; members are initialized in the order
    // they are declared.
    QTemporaryDir dir;
    std::string path = dir.filePath("IPComboBoxHue3v60.ipa").toStdString();

    // Binary mode keeps the line ends byte for byte, and the temporary stream closes at the end of
    // the statement, so Load finds the whole file.
    void Write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    std::string Read() {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(AddressHistoryTest, saveWritesFixedLinesNewestFirstAndLoadReadsThemBack) {
    const Entries entries = {"192.168.0.10", "sensor.local", "10.0.0.1"};
    ASSERT_TRUE(addresshistory::Save(path, entries));
    EXPECT_EQ(Read(), Field("192.168.0.10") + Field("sensor.local") + Field("10.0.0.1"));
    EXPECT_EQ(addresshistory::Load(path), entries);
}

TEST_F(AddressHistoryTest, updateMovesAnExistingEntryToTheTop) {
    Entries entries = {"a", "b", "c", "d"};
    addresshistory::Update(entries, "c");
    EXPECT_EQ(entries, (Entries{"c", "a", "b", "d"}));
}

TEST_F(AddressHistoryTest, eleventhAddressDropsTheOldest) {
    Entries entries;
    // Adds host0 to host10: the newest, host10, ends up in front, host0 drops out, and host1 is
    // the last of ten.
    for (int i = 0; i < 11; ++i)
        addresshistory::Update(entries, "host" + std::to_string(i));
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.front(), "host10");
    EXPECT_EQ(entries.back(), "host1");
    ASSERT_TRUE(addresshistory::Save(path, entries));
    EXPECT_EQ(Read().size(), 10u * 102u);
}

TEST_F(AddressHistoryTest, emptyEntryIsWrittenButSkippedAtTheNextStart) {
    Entries entries = {"a"};
    // The empty text passes through Update and Save like any other entry; it is Load that leaves
    // it out.
    addresshistory::Update(entries, "");
    ASSERT_TRUE(addresshistory::Save(path, entries));
    EXPECT_EQ(addresshistory::Load(path), Entries{"a"});
}

// The list holds ten: a longer file (written by other means) gives its ten newest, whatever its
// length, and reading stops there.
TEST_F(AddressHistoryTest, longerFilesGiveTheirFirstTenEntriesReadingNoFurther) {
    // 13 lines are just over the ten; 200000 lines make 20.4 million bytes, so that reading them
    // all would show in the time limit.
    for (const int lines : {13, 200000}) {
        std::string bytes;
        for (int i = 0; i < lines; ++i)
            bytes += Field("h" + std::to_string(i));
        Write(bytes);
        const double start = Timer();
        Entries entries = addresshistory::Load(path);
        EXPECT_LT(Timer() - start, 0.05) << lines;
        ASSERT_EQ(entries.size(), 10u) << lines;
        EXPECT_EQ(entries.front(), "h0");
        EXPECT_EQ(entries.back(), "h9");
        // A list loaded full still takes a new entry at the top without growing past ten.
        addresshistory::Update(entries, "new");
        EXPECT_EQ(entries.size(), 10u);
        EXPECT_EQ(entries.front(), "new");
    }
    // One endless line: no more than the ten lines' worth is read.
    Write(std::string(50 << 20, 'z'));
    // 50 MiB without a line end count as a single line, cut to the 100 characters of a field.
    EXPECT_EQ(addresshistory::Load(path), Entries{std::string(100, 'z')});
}

TEST_F(AddressHistoryTest, longAddressStaysInTheListButNotInTheFile) {
    // 120 characters do not fit the 100-byte field: Save still succeeds, and the file gives back
    // the other entry alone.
    const std::string longName(120, 'x');
    Entries entries = {"short"};
    addresshistory::Update(entries, longName);
    EXPECT_EQ(entries.front(), longName);
    ASSERT_TRUE(addresshistory::Save(path, entries));
    EXPECT_EQ(addresshistory::Load(path), Entries{"short"});
}

struct OddFile {
    const char* name;
    std::string bytes;
    Entries expected;
    // GoogleTest finds this by argument-dependent lookup and prints the name of a failing case
    // instead of its raw bytes.
    friend void PrintTo(const OddFile& f, std::ostream* os) { *os << f.name; }
};

class AddressHistoryOddFiles : public AddressHistoryTest, public ::testing::WithParamInterface<OddFile> {};

TEST_P(AddressHistoryOddFiles, loadsWithoutCrashing) {
    Write(GetParam().bytes);
    EXPECT_EQ(addresshistory::Load(path), GetParam().expected);
}

// The line count rounds down: "noZeroBytes" has 253 bytes, and 253 / 101 gives 2 lines;
// "truncatedLastLine" has 102 + 60 = 162, which gives 1, so "two" is dropped; the 5 bytes of
// "shorterThanOneLine" give 0. The names become part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, AddressHistoryOddFiles,
    ::testing::Values(
        OddFile{"empty", "", {}},
        // Lines without zero bytes: each line is cut at its line end; only size / 101 lines count.
        OddFile{"noZeroBytes",
                std::string(101, 'a') + "\n" + std::string(150, 'b') + "\n",
                {std::string(100, 'a'), std::string(100, 'b')}},
        OddFile{"noLineEnds", std::string(250, 'c'), {std::string(100, 'c')}},
        OddFile{"truncatedLastLine", Field("one") + Field("two").substr(0, 60), {"one"}},
        OddFile{"binaryGarbage",
                std::string("\xff\xfe\x01\x02\n", 5) + std::string(200, '\x7f'),
                {std::string("\xff\xfe\x01\x02", 4), std::string(100, '\x7f')}},
        OddFile{"shorterThanOneLine", "abc\r\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
