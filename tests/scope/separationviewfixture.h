// SPDX-License-Identifier: Apache-2.0
// The program with the SEPARATION list at hand: rows written into the teach table, the list read back.
#pragma once

#include "link/separation.h"
#include "rte/controls/graph.h"
#include "scope/teach/separationview.h"
#include "voruvfixture.h"

#include <string>

class SeparationViewTest : public SteadySceneTest {
protected:
    void setRow(int row, std::initializer_list<int> words) {
        int c = 1;
        for (int w : words)
            SetTableCellVal(panels.panel, PANEL_TEACHTABLE, c++, row + 1, w);
    }
    // The list is made again from the event loop after the table changed.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QTableWidget* list() { return static_cast<QTableWidget*>(widget(panels.panel, PANEL_SEPTABLE)); }
    std::string listCell(int row, int column) {
        const QTableWidgetItem* item = list()->item(row, column);
        return item ? item->text().toStdString() : "";
    }
    int listColour(int row) {
        int colour = -1;
        GetTableCellBgColor(panels.panel, PANEL_SEPTABLE, 5, row + 1, colour);
        return colour;
    }
    // The number a readout starts with ("38.0 (row 1)" -> 38).
    double number(int control) { return std::stod(text(control)); }
    int plots() {
        int n = -1;
        GetGraphPlotCount(panels.panel, PANEL_GRAPHDATA1, n);
        return n;
    }
    // The list as the program shows it, against the same pairs computed from the table's words.
    void expectListOf(const separation::TeachRows& rows, int active, const char* when) {
        const auto pairs = separation::Pairs(rows, active, separation::kDefaultMargin);
        ASSERT_EQ(list()->rowCount(), static_cast<int>(pairs.size())) << when;
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const int r = static_cast<int>(k);
            EXPECT_EQ(listCell(r, 0), std::to_string(pairs[k].a) + "-" + std::to_string(pairs[k].b)) << when;
            EXPECT_EQ(listCell(r, 4), pairs[k].verdict == separation::Verdict::AtRisk  ? "AT RISK"
                                      : pairs[k].verdict == separation::Verdict::Close ? "CLOSE"
                                                                                       : "OK")
                << when;
        }
    }
    void tableRows(separation::TeachRows& rows) {
        for (int r = 0; r < 31; ++r)
            for (int c = 0; c < 5; ++c)
                rows[r][c] = static_cast<uint16_t>(cell(PANEL_TEACHTABLE, c + 1, r + 1));
    }
};
