// SPDX-License-Identifier: Apache-2.0
// The register table the bridge fills its units from is the README's: row for row, address for
// address, word for word; so are the recipe registers and the recipe error codes. And its rows cover
// the block once, the frame's rows exactly the registers the frame table gives its fields.
#include "bridge/modbusregistermap.h"
#include "bridge/recipeerrors.h"
#include "link/sensorwords.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// "4", "2, 3", "4, 5, 6" or "14-36" from FIRST on.
std::string Addresses(int first, int count) {
    if (count > 3) return std::to_string(first) + "-" + std::to_string(first + count - 1);
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? ", " : "") + std::to_string(first + i);
    return text;
}

// The rows of the README's table under the header line HEADER.
std::vector<std::string> ReadmeRows(const std::string& header = "| address | mbpoll `-r` | value |") {
    std::ifstream in(HUE3_SOURCE_DIR "/README.md");
    std::vector<std::string> rows;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line == header) {
            inTable = true;
        } else if (inTable && line.rfind("|---", 0) != 0) {
            if (line.empty() || line[0] != '|') break;
            rows.push_back(line);
        }
    }
    return rows;
}

TEST(ModbusRegisterMapTest, isTheReadmesRegisterTable) {
    std::vector<std::string> code;
    for (const ModbusRegisterRow& r : kModbusRegisterMap)
        code.push_back("| " + Addresses(r.first, r.count) + " | " + Addresses(r.first + 1, r.count) + " | " +
                       r.value + " |");
    EXPECT_EQ(ReadmeRows(), code);
}

TEST(ModbusRegisterMapTest, recipeRegistersAndErrorCodesAreTheReadmes) {
    std::vector<std::string> registers;
    for (const ModbusRecipeRow& r : kModbusRecipeMap)
        registers.push_back("| " + std::to_string(r.address) + " | " + std::to_string(r.address + 1) + " | " +
                            r.value + " |");
    EXPECT_EQ(ReadmeRows("| holding register | mbpoll `-r` | value |"), registers);
    std::vector<std::string> errors;
    for (const RecipeErrorRow& e : kRecipeErrors)
        errors.push_back("| " + std::to_string(static_cast<int>(e.code)) + " | " + e.meaning + " |");
    EXPECT_EQ(ReadmeRows("| register 103 | meaning |"), errors);
}

TEST(ModbusRegisterMapTest, rowsCoverTheBlockOnceAndTheFrameRowsHoldTheFramesFields) {
    int next = 0;
    std::set<int> frameRows;
    for (const ModbusRegisterRow& r : kModbusRegisterMap) {
        EXPECT_EQ(r.first, next) << r.value;
        EXPECT_GE(r.count, 1) << r.value;
        next = r.first + r.count;
        if (r.source == ModbusSource::Frame)
            for (int i = r.first; i < next; ++i)
                frameRows.insert(i);
    }
    EXPECT_EQ(next, kModbusRegisters);
    std::set<int> fields;
    for (const FrameField& f : kFrameFields)
        if (f.modbusRegister >= 0) {
            EXPECT_TRUE(fields.insert(f.modbusRegister).second) << f.modbusRegister;
        }
    EXPECT_EQ(fields, frameRows);
    // The recipe registers one after another, past the block, and the error codes each their row.
    for (std::size_t i = 0; i < kModbusRecipeMap.size(); ++i) {
        EXPECT_EQ(kModbusRecipeMap[i].address, kModbusRecipeFirst + static_cast<int>(i));
        EXPECT_EQ(static_cast<std::size_t>(kModbusRecipeMap[i].what), i);
    }
    EXPECT_GT(kModbusRecipeFirst, kModbusRegisters);
    for (std::size_t i = 0; i < kRecipeErrors.size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(kRecipeErrors[i].code), i);
}

} // namespace
