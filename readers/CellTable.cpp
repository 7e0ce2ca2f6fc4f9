#include "readers/CellTable.h"

#include <charconv>
#include <cmath>

namespace readers {

std::string NumberCellText(double value) {
    if (!std::isfinite(value))
        return {};
    char buffer[400];
    // Fixed notation writes a whole number as its digits; the shortest general form
    // keeps a fraction exact without trailing noise.
    auto format = value == std::trunc(value) ? std::chars_format::fixed : std::chars_format::general;
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    if (error != std::errc())
        return {};
    return std::string(buffer, end);
}

void PutCell(CellTable& table, size_t row, size_t column, std::string text) {
    // Beyond the largest sheet a spreadsheet program makes, a cell address is damage.
    if (text.empty() || row >= kMaxRows || column >= kMaxColumns)
        return;
    if (table.rows.size() <= row)
        table.rows.resize(row + 1);
    CellRow& cells = table.rows[row];
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = std::move(text);
}

} // namespace readers
