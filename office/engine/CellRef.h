#pragma once

// Cell and range addresses. Inside the engine rows and columns count from 0;
// outside they are written in A1 notation: column letters (either case, as
// Excel accepts them) followed by the row number from 1, optional "$" markers,
// "A1", "b2:D3", whole columns "A:C" and whole rows "2:5".

#include "office/engine/Status.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace office::engine {

inline constexpr uint32_t kMaxRows = 1'048'576;
inline constexpr uint32_t kMaxColumns = 16'384;

struct CellRef {
    uint32_t row = 0;
    uint32_t col = 0;
    bool operator==(const CellRef&) const = default;
};

// An inclusive rectangle with first at its top left.
struct RangeRef {
    CellRef first;
    CellRef last;

    uint32_t rowCount() const { return last.row - first.row + 1; }
    uint32_t columnCount() const { return last.col - first.col + 1; }
    uint64_t cellCount() const { return uint64_t(rowCount()) * columnCount(); }
    bool isSingleCell() const { return first == last; }
    bool operator==(const RangeRef&) const = default;

    static RangeRef Cell(CellRef cell) { return {cell, cell}; }
    // The smallest range holding both, as Excel's Range(cell1, cell2) forms it.
    static RangeRef Bounding(const RangeRef& a, const RangeRef& b);
};

Result<RangeRef> ParseRange(std::string_view a1);

// "A" for column 0, "XFD" for the last one.
std::string ColumnName(uint32_t col);
// "A1" for (0, 0).
std::string CellName(CellRef cell);

} // namespace office::engine
