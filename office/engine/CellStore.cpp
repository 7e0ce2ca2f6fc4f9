/*
 * Looks up and creates rows and cells in a sheet's paged store. A row is found from its page and
 * its slot in the page. A cell is found by binary search over the row's column-sorted vector. The
 * read paths never allocate; obtain and obtainRow create pages, rows and cells on demand.
 */
#include "CellStore.h"

#include <algorithm>

namespace office::engine {
namespace {

// Compares a cell with a bare column number, for lower_bound.
auto ColumnLess = [](const Cell& cell, uint32_t col) { return cell.col < col; };

} // namespace

const Row* CellStore::row(uint32_t index) const {
    uint32_t page = index / kPageRows;
    // A page that was never touched is null, so reading an unused row allocates nothing.
    if (page >= pages_.size() || !pages_[page])
        return nullptr;
    return &(*pages_[page])[index % kPageRows];
}

Row& CellStore::obtainRow(uint32_t index) {
    uint32_t page = index / kPageRows;
    if (page >= pages_.size())
        pages_.resize(page + 1);
    if (!pages_[page])
        pages_[page] = std::make_unique<Page>();
    // Grows even when the row is then left empty, which is what forEachRow stops at.
    rowLimit_ = std::max(rowLimit_, index + 1);
    return (*pages_[page])[index % kPageRows];
}

const Cell* CellStore::find(CellRef ref) const {
    const Row* r = row(ref.row);
    if (!r)
        return nullptr;
    auto it = std::lower_bound(r->cells.begin(), r->cells.end(), ref.col, ColumnLess);
    return it != r->cells.end() && it->col == ref.col ? &*it : nullptr;
}

Cell& CellStore::obtain(CellRef ref) {
    std::vector<Cell>& cells = obtainRow(ref.row).cells;
    // Cells are mostly written left to right: try the end first.
    if (cells.empty() || cells.back().col < ref.col) {
        cells.push_back(Cell{0, static_cast<uint16_t>(ref.col), 0, ValueKind::Empty});
        return cells.back();
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), ref.col, ColumnLess);
    // Inserting at the lower_bound position keeps the columns sorted; it moves later cells, so
    // references taken earlier into this row may no longer be valid.
    if (it == cells.end() || it->col != ref.col)
        it = cells.insert(it, Cell{0, static_cast<uint16_t>(ref.col), 0, ValueKind::Empty});
    return *it;
}

} // namespace office::engine
