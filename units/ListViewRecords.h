#pragma once

// The column records of `Columns` and the row records of `InitialRows`.
//
// Column record: 1 byte image-on-the-right flag, int32 header image index (-1:
// none), int32 alignment (0 left, 1 centre, 2 right), int32 width, then the
// title, zero-terminated.
//
// Row record: 1 byte kind (0 starts a new row; non-zero fills the next column of
// the current row), int32 image index, int32 state image index, int32 indent,
// int32 row data, then the cell text and the tip text, both zero-terminated.
// Indent, row data, state image and tip belong to the row record only.
//
// Both blocks are plain concatenations; a record cut short by the end of the
// block ends the list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace units {

enum class ColumnAlignment : int32_t { Left = 0, Centre = 1, Right = 2 };

struct ListColumn {
    bool imageOnRight = false;
    int32_t image = -1;
    ColumnAlignment alignment = ColumnAlignment::Left;
    int32_t width = 0;
    std::string title; // GBK

    bool operator==(const ListColumn&) const = default;
};

struct InitialCell {
    int32_t image = -1;
    std::string text; // GBK

    bool operator==(const InitialCell&) const = default;
};

struct InitialRow {
    int32_t image = -1;
    int32_t stateImage = -1; // 0-based index into the state image list
    int32_t indent = 0;
    int32_t data = 0;
    std::string text;               // GBK, column 0
    std::string tip;                // GBK; empty: none
    std::vector<InitialCell> cells; // columns 1, 2, ...

    bool operator==(const InitialRow&) const = default;
};

std::vector<ListColumn> ParseColumns(std::string_view block);
std::string WriteColumns(const std::vector<ListColumn>& columns);

// Cell records before the first row record have no row to fill and are skipped.
std::vector<InitialRow> ParseInitialRows(std::string_view block);
std::string WriteInitialRows(const std::vector<InitialRow>& rows);

} // namespace units
