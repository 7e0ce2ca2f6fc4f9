/*
 * Keeps a sparse, bounded sheet: put and putNotKept go through slot, which finds or makes the cell
 * in its row's column-sorted vector and checks the row and cell limits, while every kept text is
 * appended to one store and addressed by offset and length. refuse records only the first limit
 * passed; from then on slot returns null, so each later put returns false. Lookups binary-search a
 * row's cells.
 */
#include "readers/CellTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace readers {

std::string NumberCellText(double value) {
    if (!std::isfinite(value))
        return {};
    // Fixed notation of the largest double needs 309 digits, so 400 bytes cover any whole value.
    char buffer[400];
    // Fixed notation writes a whole number as its digits; the shortest general form
    // keeps a fraction exact without trailing noise.
    auto format = value == std::trunc(value) ? std::chars_format::fixed : std::chars_format::general;
    // For example 12345678901234.0 gives "12345678901234" and 0.1 gives "0.1" rather than
    // 0.1000000000000000055.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    if (error != std::errc())
        return {};
    return std::string(buffer, end);
}

CellTable CellTable::FromRows(const std::vector<CellRow>& rows) {
    CellTable table;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            table.put(r, c, rows[r][c]);
    // Rows holding only empty texts put no cell, so rows_ is grown to keep every row, e.g. {{"a"},
    // {}} has two.
    if (table.rows_.size() < rows.size())
        table.rows_.resize(rows.size());
    return table;
}

bool CellTable::refuse(std::string why) {
    if (problem_.empty())
        problem_ = std::move(why);
    return false;
}

// The cell at (row, column), made when missing; null (with the problem) past a limit.
Cell* CellTable::slot(size_t row, size_t column) {
    if (!problem_.empty())
        return nullptr;
    if (row >= kMaxRows) {
        refuse("超过 " + std::to_string(kMaxRows) + " 行");
        return nullptr;
    }
    if (rows_.size() <= row)
        rows_.resize(row + 1);
    std::vector<Cell>& cells = rows_[row];
    const auto col = static_cast<uint32_t>(column);
    // Cells mostly come in column order: the new one is appended.
    auto at = cells.empty() || cells.back().column < col
                  ? cells.end()
                  : std::lower_bound(cells.begin(), cells.end(), col,
                                     [](const Cell& cell, uint32_t c) { return cell.column < c; });
    // An existing cell is reused and counts nothing toward the cell limit.
    if (at != cells.end() && at->column == col)
        return &*at;
    if (cells_ >= kMaxTableCells) {
        refuse("单元格超过 " + std::to_string(kMaxTableCells) + " 个");
        return nullptr;
    }
    ++cells_;
    columns_ = std::max(columns_, column + 1);
    // Inserting keeps the row sorted by column, which the binary search in find needs.
    return &*cells.insert(at, Cell{col, 0, 0});
}

bool CellTable::put(size_t row, size_t column, std::string_view text) {
    // Skipping such a text is no failure: this returns true unless a limit was already passed.
    if (text.empty() || column >= kMaxColumns)
        return problem_.empty();
    if (text.size() > kMaxKeptCellBytes)
        return putNotKept(row, column);
    // Checked before slot, so a refused text leaves no empty cell behind.
    if (store_.size() + text.size() > kMaxTableTextBytes)
        return refuse("文字超过 " + std::to_string(kMaxTableTextBytes >> 20) + " MB");
    Cell* cell = slot(row, column);
    if (!cell)
        return false;
    // A cell written twice keeps the later text; the earlier stays unused in the store.
    cell->offset = static_cast<uint32_t>(store_.size());
    // Offset and length fit 32 bits because the store stays under kMaxTableTextBytes.
    cell->length = static_cast<uint32_t>(text.size());
    store_.append(text);
    return true;
}

bool CellTable::putNotKept(size_t row, size_t column) {
    if (column >= kMaxColumns)
        return problem_.empty();
    Cell* cell = slot(row, column);
    if (!cell)
        return false;
    cell->length = Cell::kNotKept;
    return true;
}

std::string_view CellTable::text(const Cell& cell) const {
    if (cell.length == Cell::kNotKept)
        return {};
    return std::string_view(store_).substr(cell.offset, cell.length);
}

const Cell* CellTable::find(size_t row, size_t column) const {
    if (row >= rows_.size())
        return nullptr;
    const std::vector<Cell>& cells = rows_[row];
    auto at = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell& cell, size_t c) { return cell.column < c; });
    return at != cells.end() && at->column == column ? &*at : nullptr;
}

std::string_view CellTable::at(size_t row, size_t column) const {
    const Cell* cell = find(row, column);
    return cell ? text(*cell) : std::string_view();
}

CellRow CellTable::texts(size_t row) const {
    CellRow texts;
    // The row must be below rowCount(); cells at columns 0 and 3 give {"a", "", "", "d"}.
    for (const Cell& cell : rows_[row]) {
        texts.resize(cell.column + 1);
        texts[cell.column] = std::string(text(cell));
    }
    return texts;
}

} // namespace readers
