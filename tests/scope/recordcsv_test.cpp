// SPDX-License-Identifier: Apache-2.0
// Record files read back and written as CSV: every good line becomes a row, and the first line that is
// not a record line is reported with its number instead of being guessed at.
#include "scope/recorder/recordcsv.h"
#include "scope/recorder/recordexport.h"
#include "tests/support/filebytes.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "tests/support/filesizelimit.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using recordfile::CsvText;
using recordfile::ParseRecordText;

const std::string kHeader = "DATE\tTIME\tRED\tGREEN\tBLUE\tX s\tY i\tINT M\tTEMP\t\r\n";
const std::string kCsvHeader = "time,RED,GREEN,BLUE,X s,Y i,INT M,TEMP\r\n";

TEST(RecordCsvTest, goodFileBecomesOneRowPerLineWithIsoTimeStamps) {
    const std::string text = kHeader + "12-31-2026\t23:59:59\t1\t2\t3\t4\t5\t6\t7\r\n" +
                             "01-01-2027\t00:00:00\t65535\t4095\t0\t10000\t4000\t1200\t25\r\n";
    const auto parsed = ParseRecordText(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ASSERT_EQ(parsed.records.size(), 2u);
    EXPECT_EQ(CsvText(parsed.records), kCsvHeader + "2026-12-31T23:59:59,1,2,3,4,5,6,7\r\n" +
                                           "2027-01-01T00:00:00,65535,4095,0,10000,4000,1200,25\r\n");
}

TEST(RecordCsvTest, headerAloneGivesTheCsvHeaderRowAlone) {
    const auto parsed = ParseRecordText(kHeader);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(CsvText(parsed.records), kCsvHeader);
}

// In the s/i calculation mode the same columns hold s, i and M: the names say both, and carry over.
TEST(RecordCsvTest, siColumnNamesCarryOverIntoTheCsvHeader) {
    const auto parsed = ParseRecordText(kHeader + "06-15-2026\t12:00:00\t10\t20\t30\t400\t500\t600\t22\r\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const std::string csv = CsvText(parsed.records);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "time,RED,GREEN,BLUE,X s,Y i,INT M,TEMP");
    EXPECT_EQ(parsed.records[0].values.x, 400);
    EXPECT_EQ(parsed.records[0].values.y, 500);
    EXPECT_EQ(parsed.records[0].values.intensity, 600);
}

TEST(RecordCsvTest, lineEndsCrLfAndLfAloneReadTheSame) {
    const std::string line = "02-29-2028\t08:15:30\t1\t2\t3\t4\t5\t6\t7";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"CR LF", kHeader + line + "\r\n"},
        {"LF", "DATE\tTIME\tRED\tGREEN\tBLUE\tX s\tY i\tINT M\tTEMP\t\n" + line + "\n"},
        {"last line without end", kHeader + line},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = ParseRecordText(c.text);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_EQ(CsvText(parsed.records), kCsvHeader + "2028-02-29T08:15:30,1,2,3,4,5,6,7\r\n");
    }
}

TEST(RecordCsvTest, firstBadLineIsReportedWithItsNumberAndNothingIsConverted) {
    const std::string good = "12-31-2026\t23:59:59\t1\t2\t3\t4\t5\t6\t7\r\n";
    const struct {
        const char* name;
        std::string text;
        int line;
        const char* says;
    } cases[] = {
        {"empty file", "", 1, "empty"},
        {"no header", good, 1, "header"},
        {"header with a wrong name", "DATE\tTIME\tRED\tGREEN\tBLUE\tX\tY\tINT\tTEMP\t\r\n" + good, 1,
         "header"},
        {"too few columns", kHeader + good + "12-31-2026\t23:59:59\t1\t2\t3\r\n", 3, "found 5"},
        {"trailing TAB", kHeader + "12-31-2026\t23:59:59\t1\t2\t3\t4\t5\t6\t7\t\r\n", 2, "found 10"},
        {"empty line between", kHeader + "\r\n" + good, 2, "found 1"},
        {"day-month-year date", kHeader + "31-12-2026\t23:59:59\t1\t2\t3\t4\t5\t6\t7\r\n", 2, "31-12-2026"},
        {"no such day", kHeader + "02-30-2026\t23:59:59\t1\t2\t3\t4\t5\t6\t7\r\n", 2, "02-30-2026"},
        {"hour 24", kHeader + "12-31-2026\t24:00:00\t1\t2\t3\t4\t5\t6\t7\r\n", 2, "24:00:00"},
        {"value too large", kHeader + "12-31-2026\t23:59:59\t1\t2\t3\t4\t5\t6\t65536\r\n", 2,
         "TEMP \"65536\""},
        {"negative value", kHeader + "12-31-2026\t23:59:59\t-1\t2\t3\t4\t5\t6\t7\r\n", 2, "RED \"-1\""},
        {"decimal point", kHeader + good + good + "12-31-2026\t23:59:59\t1\t2.5\t3\t4\t5\t6\t7\r\n", 4,
         "GREEN \"2.5\""},
        {"comma-separated", kHeader + "12-31-2026,23:59:59,1,2,3,4,5,6,7\r\n", 2, "found 1"},
        {"second header", kHeader + good + kHeader, 3, "found 10"},
        // A line cut off in the middle is only forgiven as the last one.
        {"cut-off line before others", kHeader + "12-15-2026\t20:34:4\r\n" + good, 2, "found 2"},
        {"cut-off header alone", "DATE\tTIME\tRE", 1, "header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = ParseRecordText(c.text);
        EXPECT_EQ(parsed.errorLine, c.line);
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
        EXPECT_TRUE(parsed.records.empty());
    }
}

// The disk full or the power gone while the last line was written: every whole line before it is kept,
// and the warning names the line left out.
TEST(RecordCsvTest, cutOffLastLineIsLeftOutWithAWarningNamingIt) {
    const std::string good = "12-15-2026\t20:34:43\t1\t2\t3\t4\t5\t6\t7\r\n";
    const struct {
        const char* name;
        std::string cut;
    } cases[] = {
        {"in the time", "12-15-2026\t20:34:4"},
        {"after the date", "12-15-2026\t"},
        {"in the date", "12-1"},
        {"in the values", "12-15-2026\t20:34:44\t1\t2\t"},
        {"before the LF", "12-15-2026\t20:34:44\t1\t2\t3\t4\t5\t6\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = ParseRecordText(kHeader + good + good + c.cut);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_EQ(parsed.records.size(), 2u);
        EXPECT_NE(parsed.warning.find("line 4 is cut off"), std::string::npos) << parsed.warning;
    }
    EXPECT_EQ(ParseRecordText(kHeader + good).warning, "");
}

// What a message quotes from a bad field is a short excerpt with control characters and escape
// sequences shown escaped: a megabyte field or a terminal escape cannot flood or steer what shows it.
TEST(RecordCsvTest, badFieldsAreQuotedShortAndEscaped) {
    const struct {
        const char* name;
        std::string line;
        const char* says;
    } cases[] = {
        {"1 MB field", "12-15-2026\t20:34:43\t" + std::string(1 << 20, '7') + "\t2\t3\t4\t5\t6\t7",
         "longer than 256 bytes"},
        {"escape sequence", "12-15-2026\t20:34:43\t1\x1b[2J\x1b]0;owned\x07\t2\t3\t4\t5\t6\t7",
         "RED \"1\\x1B[2J\\x1B]0;owned\\x07\""},
        {"long value", "12-15-2026\t20:34:43\t1\t2\t" + std::string(200, 'x') + "\t4\t5\t6\t7",
         "...\" (200 bytes)"},
        {"binary date", std::string("\x00\xff\r\x1b", 4) + "\t20:34:43\t1\t2\t3\t4\t5\t6\t7",
         "\"\\x00\\xFF\\r\\x1B\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = ParseRecordText(kHeader + c.line + "\r\n");
        EXPECT_EQ(parsed.errorLine, 2);
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
        EXPECT_LT(parsed.error.size(), 200u) << parsed.error;
        EXPECT_TRUE(std::none_of(parsed.error.begin(), parsed.error.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
        })) << parsed.error;
    }
}

// A line longer than any record line is refused once its length is known: a 20 MB field is not read
// whole, however long the file is.
TEST(RecordCsvTest, anOverlongLineIsRefusedWithoutReadingItWhole) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("long.dat").toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        out << kHeader << "12-15-2026\t20:34:43\t" << std::string(20 << 20, '1') << "\r\n";
    }
    std::ifstream in(path, std::ios::binary);
    recordfile::RecordReader reader(in);
    recordfile::Record record;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(reader.next(record));
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(reader.errorLine(), 2);
    EXPECT_LT(in.tellg(), std::streamoff(1 << 20)); // a buffer of it read, not the 20 MB
}

class RecordExportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
};

TEST_F(RecordExportTest, goodFileIsWrittenWholeAndABadOneLeavesAnOldCsvAsItWas) {
    hue3::test::WriteAll(path("good.dat"), kHeader + "12-31-2026\t23:59:59\t1\t2\t3\t4\t5\t6\t7\r\n");
    ASSERT_EQ(recordfile::ExportCsv(path("good.dat"), path("out.csv")), "");
    const std::string csv = kCsvHeader + "2026-12-31T23:59:59,1,2,3,4,5,6,7\r\n";
    EXPECT_EQ(hue3::test::ReadAll(path("out.csv")), csv);

    hue3::test::WriteAll(path("bad.dat"), kHeader + "12-31-2026\t23:59:59\t1\t2\r\n");
    const std::string error = recordfile::ExportCsv(path("bad.dat"), path("out.csv"));
    EXPECT_NE(error.find(path("bad.dat") + ", line 2:"), std::string::npos) << error;
    EXPECT_EQ(hue3::test::ReadAll(path("out.csv")), csv);
    EXPECT_FALSE(std::filesystem::exists(path("out.csv.tmp")));
}

TEST_F(RecordExportTest, missingRecordFileAndTheRecordFileItselfAsTargetAreRefused) {
    EXPECT_NE(recordfile::ExportCsv(path("none.dat"), path("out.csv")).find(path("none.dat")),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path("out.csv")));

    const std::string record = kHeader + "12-31-2026\t23:59:59\t1\t2\t3\t4\t5\t6\t7\r\n";
    hue3::test::WriteAll(path("rec.dat"), record);
    EXPECT_NE(recordfile::ExportCsv(path("rec.dat"), path("rec.dat")), "");
    EXPECT_EQ(hue3::test::ReadAll(path("rec.dat")), record);
}

TEST_F(RecordExportTest, cutOffLastLineIsExportedWithoutItAndNamedInTheWarning) {
    const std::string good = "12-15-2026\t20:34:43\t1\t2\t3\t4\t5\t6\t7\r\n";
    hue3::test::WriteAll(path("torn.dat"), kHeader + good + "12-15-2026\t20:34:4");
    std::string warning;
    ASSERT_EQ(recordfile::ExportCsv(path("torn.dat"), path("out.csv"), warning), "");
    EXPECT_EQ(hue3::test::ReadAll(path("out.csv")), kCsvHeader + "2026-12-15T20:34:43,1,2,3,4,5,6,7\r\n");
    EXPECT_NE(warning.find(path("torn.dat") + ", line 3 is cut off"), std::string::npos) << warning;
}

TEST_F(RecordExportTest, aDiskFullPartWayFailsTheExportAndLeavesTheOldCsv) {
    // Enough lines for several pieces of the export; the disk fills in the first of them.
    std::string record = kHeader;
    for (int i = 0; i < 40000; ++i)
        record += "12-31-2026\t23:59:59\t1000\t2000\t3000\t4000\t5000\t6000\t7\r\n";
    hue3::test::WriteAll(path("big.dat"), record);
    hue3::test::WriteAll(path("out.csv"), "old\r\n");
    std::string error;
    {
        hue3::test::FileSizeLimit full(64 * 1024);
        error = recordfile::ExportCsv(path("big.dat"), path("out.csv"));
    }
    EXPECT_NE(error.find(path("out.csv")), std::string::npos) << error;
    EXPECT_EQ(hue3::test::ReadAll(path("out.csv")), "old\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "nothing left beside it";
}

// The CSV is written through a temporary file of its own: no name next to it is taken for one, and
// only a regular file (or a new name) is replaced.
TEST_F(RecordExportTest, theCsvFileAloneIsWrittenWhateverTheNamesAround) {
    const std::string record = kHeader + "12-31-2026\t23:59:59\t1\t2\t3\t4\t5\t6\t7\r\n";
    const std::string csv = kCsvHeader + "2026-12-31T23:59:59,1,2,3,4,5,6,7\r\n";

    // The record file named like the temporary file an older writer used.
    hue3::test::WriteAll(path("out.csv.tmp"), record);
    EXPECT_EQ(recordfile::ExportCsv(path("out.csv.tmp"), path("out.csv")), "");
    EXPECT_EQ(hue3::test::ReadAll(path("out.csv.tmp")), record);
    EXPECT_EQ(hue3::test::ReadAll(path("out.csv")), csv);

    // An unrelated file of that name stays as it is.
    hue3::test::WriteAll(path("rec.dat"), record);
    hue3::test::WriteAll(path("b.csv.tmp"), "keep me");
    EXPECT_EQ(recordfile::ExportCsv(path("rec.dat"), path("b.csv")), "");
    EXPECT_EQ(hue3::test::ReadAll(path("b.csv.tmp")), "keep me");

    // A symbolic link is followed: the file it names gets the CSV, the link stays.
    hue3::test::WriteAll(path("target.csv"), "old");
    std::filesystem::create_symlink(path("target.csv"), path("link.csv"));
    EXPECT_EQ(recordfile::ExportCsv(path("rec.dat"), path("link.csv")), "");
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.csv")));
    EXPECT_EQ(hue3::test::ReadAll(path("target.csv")), csv);

    // A FIFO is no file to replace.
    ASSERT_EQ(mkfifo(path("fifo.csv").c_str(), 0600), 0);
    const std::string error = recordfile::ExportCsv(path("rec.dat"), path("fifo.csv"));
    EXPECT_NE(error.find(path("fifo.csv") + ": is not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_fifo(path("fifo.csv")));

    // Nothing is left beside the files.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b.csv", "b.csv.tmp", "fifo.csv", "link.csv", "out.csv",
                                               "out.csv.tmp", "rec.dat", "target.csv"}));
}

TEST(RecordCsvPathTest, csvNameIsTheRecordNameEndingInCsv) {
    EXPECT_EQ(recordfile::CsvPathFor("/data/run 1.dat"), "/data/run 1.csv");
    EXPECT_EQ(recordfile::CsvPathFor("/data/record"), "/data/record.csv");
}

} // namespace
