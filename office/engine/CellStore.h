#pragma once

// The cells of one sheet. Rows sit in pages of 256 that are allocated when a
// row in them is first touched, so a sheet costs memory for the rows it uses
// and any row is found in constant time; a row keeps its cells sorted by
// column. A cell is 16 bytes: its value (a number, a text number or a flag),
// its column, its style number and its kind.

#include "office/engine/CellRef.h"
#include "office/engine/CellValue.h"

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace office::engine {

struct Cell {
    uint64_t payload = 0;
    uint16_t col = 0;
    uint16_t style = 0;
    ValueKind kind = ValueKind::Empty;

    double number() const { return std::bit_cast<double>(payload); }
    uint32_t text() const { return static_cast<uint32_t>(payload); }
    bool flag() const { return payload != 0; }

    void setNumber(double value, ValueKind numberKind) {
        payload = std::bit_cast<uint64_t>(value);
        kind = numberKind;
    }
    void setText(uint32_t id) {
        payload = id;
        kind = ValueKind::Text;
    }
    void setBool(bool value) {
        payload = value ? 1 : 0;
        kind = ValueKind::Bool;
    }
    void clear() {
        payload = 0;
        kind = ValueKind::Empty;
    }
};
static_assert(sizeof(Cell) == 16);

struct Row {
    std::vector<Cell> cells;
    float height = -1; // points; below 0 the sheet's standard height, 0 hidden
};

class CellStore {
public:
    const Cell* find(CellRef ref) const;
    // The cell, created empty in style 0 when it does not exist yet.
    Cell& obtain(CellRef ref);
    const Row* row(uint32_t index) const;
    Row& obtainRow(uint32_t index);
    // One past the last row ever touched.
    uint32_t rowLimit() const { return rowLimit_; }

    // Calls f(index, row) for every touched row in ascending order.
    template <class F> void forEachRow(F&& f) const {
        for (size_t p = 0; p < pages_.size(); ++p) {
            if (!pages_[p])
                continue;
            for (uint32_t i = 0; i < kPageRows; ++i) {
                uint32_t index = static_cast<uint32_t>(p) * kPageRows + i;
                if (index >= rowLimit_)
                    return;
                const Row& r = (*pages_[p])[i];
                if (!r.cells.empty() || r.height >= 0)
                    f(index, r);
            }
        }
    }

private:
    static constexpr uint32_t kPageRows = 256;
    using Page = std::array<Row, kPageRows>;

    std::vector<std::unique_ptr<Page>> pages_;
    uint32_t rowLimit_ = 0;
};

} // namespace office::engine
