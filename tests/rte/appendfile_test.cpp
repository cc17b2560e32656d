// SPDX-License-Identifier: Apache-2.0
// Appending to a file: created only when asked, and every failure reported with its reason.
#include "rte/core/appendfile.h"
#include "tests/support/filebytes.h"
#include "tests/support/filesizelimit.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using hue3::test::ReadAll;
using hue3::test::WriteAll;

TEST(AppendToFileTest, appendsToAnExistingFileAndCreatesOnlyWhenAsked) {
    QTemporaryDir dir;
    const std::string existing = dir.filePath("existing.dat").toStdString();
    const std::string missing = dir.filePath("missing.dat").toStdString();
    WriteAll(existing, "A\r\n");
    std::string error;

    EXPECT_EQ(AppendToFile(existing, "B\r\n", APPEND_EXISTING_ONLY, error), 0) << error;
    EXPECT_EQ(ReadAll(existing), "A\r\nB\r\n");

    EXPECT_EQ(AppendToFile(missing, "C\r\n", APPEND_EXISTING_ONLY, error), -1);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(missing)));
    EXPECT_FALSE(error.empty());

    EXPECT_EQ(AppendToFile(missing, "C\r\n", APPEND_OR_CREATE, error), 0) << error;
    EXPECT_EQ(ReadAll(missing), "C\r\n");

    // Synchronised later: with the operating system at once, on the disk once asked.
    EXPECT_EQ(AppendToFile(existing, "D\r\n", APPEND_EXISTING_ONLY, error, APPEND_SYNC_LATER), 0) << error;
    EXPECT_EQ(ReadAll(existing), "A\r\nB\r\nD\r\n");
    EXPECT_EQ(SyncFileToDisk(existing, error), 0) << error;
    EXPECT_EQ(SyncFileToDisk(dir.filePath("gone.dat").toStdString(), error), -1);
}

TEST(AppendToFileTest, failuresCarryTheirReason) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        std::string path;
        int mode;
        const char* reason; // the system's words for it
    } cases[] = {
        {"disk full", "/dev/full", APPEND_EXISTING_ONLY, "No space left on device"},
        {"no such folder", dir.filePath("nofolder/record.dat").toStdString(), APPEND_OR_CREATE,
         "No such file or directory"},
        {"a folder, not a file", dir.path().toStdString(), APPEND_OR_CREATE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(AppendToFile(c.path, "DATE\tTIME\t\r\n", c.mode, error), -1);
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find("Unknown error"), std::string::npos) << error;
    }
}

// The disk fills up in the middle of a line: the part that reached the file is taken back, so the file
// still ends with its last whole line, and the reason is the system's.
TEST(AppendToFileTest, anAppendCutShortLeavesTheFileEndingWithItsLastWholeLine) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("record.dat").toStdString();
    const std::string before = "DATE\tTIME\t\r\n12-15-2026\t20:34:43\t1\r\n";
    WriteAll(path, before);
    for (int sync : {APPEND_AND_SYNC, APPEND_SYNC_LATER}) {
        SCOPED_TRACE(sync);
        std::string error;
        {
            hue3::test::FileSizeLimit limit(before.size() + 10); // room for half a line
            EXPECT_EQ(AppendToFile(path, "12-15-2026\t20:34:44\t2\r\n", APPEND_EXISTING_ONLY, error, sync),
                      -1);
        }
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    }
}

} // namespace
