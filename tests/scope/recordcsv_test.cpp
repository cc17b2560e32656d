// Record files read back and written as CSV: every good line becomes a row, and the first line that is
// not a record line is reported with its number instead of being guessed at.
#include "scope/recorder/recordcsv.h"
#include "scope/recorder/recordexport.h"
#include "tests/support/filebytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = ParseRecordText(c.text);
        EXPECT_EQ(parsed.errorLine, c.line);
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
        EXPECT_TRUE(parsed.records.empty());
    }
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

TEST(RecordCsvPathTest, csvNameIsTheRecordNameEndingInCsv) {
    EXPECT_EQ(recordfile::CsvPathFor("/data/run 1.dat"), "/data/run 1.csv");
    EXPECT_EQ(recordfile::CsvPathFor("/data/record"), "/data/record.csv");
}

} // namespace
