// SPDX-License-Identifier: Apache-2.0
// Table cells, row and column labels and the active cell. Rows and columns count from 1. A program
// write blocks the table's signals, so only a cell the user edits commits.
#include "rte/controls/plaintextcells.h"
#include "rte/controls/tablerows.h"
#include "rte/panels/controlvalue.h"
#include "rte/panels/panelregistry.h"
#include "rte/panels/userint.h"

#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

#include <cmath>

using namespace hue3;

namespace {

// Callers pass the result on when it is below zero. A control that exists but is no table gives
// UIE_BAD_CONTROL and leaves table null.
int FindTable(int panel, int control, QTableWidget*& table) {
    QWidget* w = FindControlWidget(panel, control);
    if (!w) return LookupError(panel);
    table = qobject_cast<QTableWidget*>(w);
    return table ? 0 : UIE_BAD_CONTROL;
}

// The cell's item, made on first use.
int CellItem(int panel, int control, int column, int row, QTableWidgetItem*& item) {
    QTableWidget* table = nullptr;
    if (const int rc = FindTable(panel, control, table); rc < 0) return rc;
    if (row < 1 || row > table->rowCount() || column < 1 || column > table->columnCount())
        return UIE_BAD_ATTRIBUTE;
    item = table->item(row - 1, column - 1);
    if (!item) {
        // setItem makes the model report a change, which the table would pass on like a user's
        // edit, so its signals are held back. The table owns the item from then on. Reads come
        // through here too, so reading an empty cell makes its item.
        const QSignalBlocker block(table);
        item = new QTableWidgetItem;
        table->setItem(row - 1, column - 1, item);
    }
    return 0;
}

int SetCell(int panel, int control, int column, int row, const QVariant& value) {
    QTableWidgetItem* item = nullptr;
    if (const int rc = CellItem(panel, control, column, row, item); rc < 0) return rc;
    const QSignalBlocker block(item->tableWidget());
    // The variant keeps its type, so an int, a double and a text stay different in the cell, and
    // the stock delegate picks its editor by that type.
    item->setData(Qt::DisplayRole, value);
    return 0;
}

int GetCell(int panel, int control, int column, int row, double& value) {
    QTableWidgetItem* item = nullptr;
    if (const int rc = CellItem(panel, control, column, row, item); rc < 0) return rc;
    const QVariant data = item->data(Qt::DisplayRole);
    bool ok = false;
    value = data.toDouble(&ok);
    // The text "12.5" converts at once; "12.5 mm" does not and is handed to LeadingNumber. When
    // that fails too, the caller gets 0.0 with return code 0, just as for a cell that holds zero.
    if (!ok && !LeadingNumber(data.toString(), value)) value = 0.0;
    return 0;
}

// Shown like any cell, but offers no editor.
class ReadOnlyDelegate final : public PlainTextCells {
public:
    using PlainTextCells::PlainTextCells;
    // With a null editor the view opens none. The item's flags are untouched, so the cell can
    // still be selected.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return nullptr;
    }
};

QTableWidgetItem* RowHeaderItem(QTableWidget* table, int row) {
    QTableWidgetItem* item = table->verticalHeaderItem(row - 1);
    if (!item) {
        // A row without a header item shows its number by itself, but an empty item would show
        // nothing, so the new item carries the number as text.
        item = new QTableWidgetItem(QString::number(row));
        table->setVerticalHeaderItem(row - 1, item);
    }
    return item;
}

} // namespace

int SetTableCellVal(int panel, int control, int column, int row, int value) {
    return SetCell(panel, control, column, row, value);
}

int SetTableCellVal(int panel, int control, int column, int row, const std::string& value) {
    return SetCell(panel, control, column, row, QString::fromStdString(value));
}

int SetTableCellVal(int panel, int control, int column, int row, double value) {
    return SetCell(panel, control, column, row, value);
}

int GetTableCellVal(int panel, int control, int column, int row, double& value) {
    return GetCell(panel, control, column, row, value);
}

int GetTableCellVal(int panel, int control, int column, int row, int& value) {
    double number = 0.0;
    const int rc = GetCell(panel, control, column, row, number);
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. On an error, value keeps what
    // the caller had in it.
    if (rc == 0) value = static_cast<int>(std::lround(number));
    return rc;
}

int SetTableCellBgColor(int panel, int control, int column, int row, int color) {
    QTableWidgetItem* item = nullptr;
    if (const int rc = CellItem(panel, control, column, row, item); rc < 0) return rc;
    const QSignalBlocker block(item->tableWidget());
    item->setBackground(ColorFromRgb(color));
    return 0;
}

int GetTableCellBgColor(int panel, int control, int column, int row, int& color) {
    QTableWidgetItem* item = nullptr;
    if (const int rc = CellItem(panel, control, column, row, item); rc < 0) return rc;
    const QBrush brush = item->background();
    // A cell that was given no colour has an empty brush, whose colour would read as black, so the
    // table's base colour is reported instead.
    color = brush.style() == Qt::NoBrush ? RgbFromColor(item->tableWidget()->palette().color(QPalette::Base))
                                         : RgbFromColor(brush.color());
    return 0;
}

int SetTableRowLabelColor(int panel, int control, int row, int textColor, int backColor) {
    QTableWidget* table = nullptr;
    if (const int rc = FindTable(panel, control, table); rc < 0) return rc;
    if (row < 1 || row > table->rowCount()) return UIE_BAD_ATTRIBUTE;
    const QSignalBlocker block(table);
    QTableWidgetItem* item = RowHeaderItem(table, row);
    item->setForeground(ColorFromRgb(textColor));
    // Where the table has a RowLabelHeader, this background is also what makes it paint the label
    // itself, text colour included.
    item->setBackground(ColorFromRgb(backColor));
    return 0;
}

int SetTableColumnLabel(int panel, int control, int column, const std::string& text) {
    QTableWidget* table = nullptr;
    if (const int rc = FindTable(panel, control, table); rc < 0) return rc;
    if (column < 1 || column > table->columnCount()) return UIE_BAD_ATTRIBUTE;
    const QSignalBlocker block(table);
    QTableWidgetItem* item = table->horizontalHeaderItem(column - 1);
    if (!item) {
        item = new QTableWidgetItem;
        table->setHorizontalHeaderItem(column - 1, item);
    }
    item->setText(QString::fromStdString(text));
    return 0;
}

int SetActiveTableCell(int panel, int control, int column, int row) {
    QTableWidget* table = nullptr;
    if (const int rc = FindTable(panel, control, table); rc < 0) return rc;
    if (row < 1 || row > table->rowCount() || column < 1 || column > table->columnCount())
        return UIE_BAD_ATTRIBUTE;
    const QSignalBlocker block(table);
    table->setCurrentCell(row - 1, column - 1);
    // Asked for separately, because setting a cell that is already current changes nothing and
    // would not bring it back into view.
    table->scrollTo(table->model()->index(row - 1, column - 1));
    return 0;
}

int GetActiveTableCell(int panel, int control, int& column, int& row) {
    QTableWidget* table = nullptr;
    if (const int rc = FindTable(panel, control, table); rc < 0) return rc;
    // With no current cell Qt gives -1 for both, so the caller reads 0 and 0, which no cell has.
    column = table->currentColumn() + 1;
    row = table->currentRow() + 1;
    return 0;
}

int GetNumTableRows(int panel, int control, int& rows) {
    QTableWidget* table = nullptr;
    if (const int rc = FindTable(panel, control, table); rc < 0) return rc;
    rows = table->rowCount();
    return 0;
}

int SetNumTableRows(int panel, int control, int rows) {
    QTableWidget* table = nullptr;
    if (const int rc = FindTable(panel, control, table); rc < 0) return rc;
    if (rows < 0) return UIE_BAD_ATTRIBUTE;
    const QSignalBlocker block(table);
    // Fewer rows delete the items of those cut off at the end; added rows start without items.
    table->setRowCount(rows);
    return 0;
}

int SetTableRowsText(int panel, int control, int firstRow, int columns, const std::vector<std::string>& texts,
                     const std::vector<int>& rowColors) {
    QTableWidget* table = nullptr;
    if (const int rc = FindTable(panel, control, table); rc < 0) return rc;
    const int rows = static_cast<int>(rowColors.size());
    // The last row written is firstRow + rows - 1: 4 colours from row 3 reach row 6. With columns
    // below the table's count, the cells further right stay as they are. Empty texts with empty
    // rowColors pass and write nothing.
    if (columns < 1 || columns > table->columnCount() || firstRow < 1 ||
        firstRow + rows - 1 > table->rowCount() || texts.size() != static_cast<std::size_t>(rows * columns))
        return UIE_BAD_ATTRIBUTE;
    {
        // The model stays quiet too: one repaint of the viewport below instead of one per cell.
        const QSignalBlocker blockTable(table);
        // WatchTableContents listens to the model's dataChanged, so a watch is not told of these
        // rows.
        const QSignalBlocker blockModel(table->model());
        for (int r = 0; r < rows; ++r) {
            const QBrush background(ColorFromRgb(rowColors[static_cast<std::size_t>(r)]));
            for (int c = 0; c < columns; ++c) {
                QTableWidgetItem* item = table->item(firstRow - 1 + r, c);
                if (!item) {
                    item = new QTableWidgetItem;
                    table->setItem(firstRow - 1 + r, c, item);
                }
                item->setText(QString::fromStdString(texts[static_cast<std::size_t>(r * columns + c)]));
                item->setBackground(background);
            }
        }
    }
    // The view heard of no change, so without this the old cells would stay on screen until
    // something else repaints them.
    table->viewport()->update();
    return 0;
}

// A burst of changes ends in one call of changed from the event loop, however many cells it
// covered. Rows added or removed come as other signals and are not followed. Watching the same
// table twice adds a second timer and so a second call.
int WatchTableContents(int panel, int control, void (*changed)()) {
    QTableWidget* table = nullptr;
    if (const int rc = FindTable(panel, control, table); rc < 0) return rc;
    // The model's signals are not blocked by the program's writes, which block only the table's.
    auto* later = new QTimer(table);
    later->setSingleShot(true);
    later->setInterval(0);
    QObject::connect(later, &QTimer::timeout, table, changed);
    // The first change arms the timer and the rest find it running. It has stopped by the time
    // changed runs, so a cell changed in there leads to another call.
    auto kick = [later] {
        if (!later->isActive()) later->start();
    };
    QAbstractItemModel* model = table->model();
    QObject::connect(model, &QAbstractItemModel::dataChanged, later, kick);
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, later, kick);
    return 0;
}

int SetTableColumnEditable(int panel, int control, int column, int editable) {
    QTableWidget* table = nullptr;
    if (const int rc = FindTable(panel, control, table); rc < 0) return rc;
    if (column < 1 || column > table->columnCount()) return UIE_BAD_ATTRIBUTE;
    // Found by name: without a meta-object of its own, a type look-up would find any delegate.
    auto* readOnly = table->findChild<QAbstractItemDelegate*>(QStringLiteral("readOnlyColumns"),
                                                              Qt::FindDirectChildrenOnly);
    if (!readOnly) {
        // One delegate serves all read-only columns of the table. The table is its parent and
        // deletes it, since a view takes no ownership of its delegates.
        readOnly = new ReadOnlyDelegate(table);
        readOnly->setObjectName(QStringLiteral("readOnlyColumns"));
    }
    // Null takes the column's own delegate away, so the table's general one, with its editor,
    // applies again.
    table->setItemDelegateForColumn(column - 1, editable ? nullptr : readOnly);
    return 0;
}
