// SPDX-License-Identifier: Apache-2.0
// Bulk writes for tables that list hundreds of rows.
#pragma once

#include <string>
#include <vector>

// Writes rows firstRow... of a table in one go: texts row after row (columns per row) and one
// background colour per row. The view repaints once, not once per cell.
int SetTableRowsText(int panel, int control, int firstRow, int columns, const std::vector<std::string>& texts,
                     const std::vector<int>& rowColors);
