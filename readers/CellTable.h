#pragma once

// The first sheet of a spreadsheet or CSV file as the readers hand it over: rows of
// cell texts in UTF-8, each row as long as its last cell that holds something.

#include "runtime/template/ReadResult.h"

#include <string>
#include <vector>

namespace readers {

using CellRow = std::vector<std::string>;

struct CellTable {
    std::vector<CellRow> rows;
};

using TableResult = rt::ReadResult<CellTable>;

// A cell stored as a number, as its digits: whole numbers without a decimal point or
// exponent (a 15-digit number stays 15 digits), others in their shortest exact form.
std::string NumberCellText(double value);

// The largest sheet of the formats read; cells beyond it are left out.
constexpr size_t kMaxRows = 1u << 20;
constexpr size_t kMaxColumns = 1u << 14;

// Puts a text into the cell at (row, column), growing the table as needed;
// empty texts and cells beyond the largest sheet are left out.
void PutCell(CellTable& table, size_t row, size_t column, std::string text);

} // namespace readers
