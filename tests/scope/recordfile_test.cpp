// SPDX-License-Identifier: Apache-2.0
// The record file's bytes: header and data lines exactly as a spreadsheet reads them.
#include "scope/recorder/recordfile.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The header keeps a tab after TEMP, while a data line ends right after its last value; a reader
// that splits on tabs sees an empty tenth field in the header.
TEST(RecordFileTest, headerNamesTheNineColumnsEachFollowedByATab) {
    EXPECT_EQ(recordfile::HeaderLine(), "DATE\tTIME\tRED\tGREEN\tBLUE\tX s\tY i\tINT M\tTEMP\t\r\n");
}

TEST(RecordFileTest, dataLineHoldsDateTimeAndTheSevenValuesAsUnsignedDecimals) {
    // Values are filled by position: red, green, blue, x, y, int, temp. 65535 and 32768 would come
    // out negative if a word were printed as signed 16-bit.
    const struct {
        const char* name;
        recordfile::Values values;
        const char* line;
    } cases[] = {
        {"zeros", {}, "12-31-2026\t23:59:59\t0\t0\t0\t0\t0\t0\t0\r\n"},
        {"column order", {1, 2, 3, 4, 5, 6, 7}, "12-31-2026\t23:59:59\t1\t2\t3\t4\t5\t6\t7\r\n"},
        {"full words",
         {65535, 4095, 32768, 10000, 4000, 1200, 65535},
         "12-31-2026\t23:59:59\t65535\t4095\t32768\t10000\t4000\t1200\t65535\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordfile::DataLine({"12-31-2026", "23:59:59"}, c.values), c.line);
    }
}

// The clock can't be foreseen, so the shape is checked: midnight is 00, and the year must begin
// with 20.
TEST(RecordFileTest, stampIsMonthDayYearAndTwentyFourHourTime) {
    const recordfile::Stamp stamp = recordfile::StampNow();
    EXPECT_TRUE(
        std::regex_match(stamp.date, std::regex("(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-20[0-9]{2}")))
        << stamp.date;
    EXPECT_TRUE(std::regex_match(stamp.time, std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]")))
        << stamp.time;
}

} // namespace
