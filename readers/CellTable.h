#pragma once

// The first sheet of a spreadsheet or CSV file as the readers hand it over: rows of
// cell texts in UTF-8.
//
// A small file can describe a huge sheet (one long shared string in every cell, a cell in
// the last column of every row, millions of short fields), so the table's memory follows
// what it keeps, not what the sheet spans: a row holds only its cells that hold something,
// every text lives in one store, and a text far longer than any tracking number is not
// kept at all, only marked. Past a limit on rows, cells or stored text the table takes no
// more, and problem() says which limit was passed.

#include "runtime/files/Status.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace readers {

// The largest sheet of the formats read; cells beyond its last column are left out.
constexpr size_t kMaxRows = 1u << 20;
constexpr size_t kMaxColumns = 1u << 14;
// A cell longer than this is no tracking number: its text is not kept.
constexpr size_t kMaxKeptCellBytes = 256;
// The most cells and the most text (in bytes) a table keeps.
constexpr size_t kMaxTableCells = 8u << 20;
constexpr size_t kMaxTableTextBytes = 64u << 20;

// A cell that holds something: its column and where its text is in the table's store.
struct Cell {
    static constexpr uint32_t kNotKept = UINT32_MAX;
    uint32_t column = 0;
    uint32_t offset = 0;
    uint32_t length = 0; // kNotKept: longer than kMaxKeptCellBytes
};

// A row's cell texts, each row as long as its last cell that holds something (for tests
// and small tables; a cell not kept reads as empty).
using CellRow = std::vector<std::string>;

class CellTable {
public:
    CellTable() = default;
    // A table of these rows (for tests and small tables).
    static CellTable FromRows(const std::vector<CellRow>& rows);

    // Puts a text into the cell at (row, column). Empty texts and cells beyond the last
    // column are left out; a text past kMaxKeptCellBytes is marked as not kept. False
    // (and problem() says why) once a limit is passed; the table then takes nothing more.
    bool put(size_t row, size_t column, std::string_view text);
    // Marks the cell as holding a text too long to keep.
    bool putNotKept(size_t row, size_t column);

    size_t rowCount() const { return rows_.size(); }
    // The row's cells that hold something, by column.
    std::span<const Cell> row(size_t index) const { return rows_[index]; }
    // The cell's text; empty for a cell not kept.
    std::string_view text(const Cell& cell) const;
    // The text at (row, column); empty when the cell holds nothing or was not kept.
    std::string_view at(size_t row, size_t column) const;
    // The cell at (row, column), null when it holds nothing.
    const Cell* find(size_t row, size_t column) const;
    // One more than the last column that holds something.
    size_t columnCount() const { return columns_; }
    // The row as texts (for tests and small tables).
    CellRow texts(size_t row) const;

    // Why the table stopped taking cells (UTF-8), empty while it takes them.
    const std::string& problem() const { return problem_; }

private:
    Cell* slot(size_t row, size_t column);
    bool refuse(std::string why);

    std::vector<std::vector<Cell>> rows_;
    std::string store_;
    size_t cells_ = 0;
    size_t columns_ = 0;
    std::string problem_;
};

using TableResult = rt::Result<CellTable>;

// A cell stored as a number, as its digits: whole numbers without a decimal point or
// exponent (a 15-digit number stays 15 digits), others in their shortest exact form.
std::string NumberCellText(double value);

// Puts a text into the cell at (row, column) (see CellTable::put).
inline bool PutCell(CellTable& table, size_t row, size_t column, std::string_view text) {
    return table.put(row, column, text);
}

} // namespace readers
