#pragma once

// The extended interface library (library index 1): its record, with the super
// list view as data type 4 and sixteen commands on it, and typed wrappers through
// which the tool calls those commands.

#include "runtime/Gates.h"
#include "runtime/LibraryRecord.h"
#include "runtime/Memory.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

namespace units {

// The list view's data type id.
constexpr uint32_t kTypeListView = rt::LibraryTypeId(2, 4);

// Command numbers: positions in the library's command table.
enum class ListViewCommand : int32_t {
    GetCellText = 0,
    SetCellText,
    GetRowCount,
    InsertRow,
    DeleteAllRows,
    GetColumnTitle,
    GetColumnCount,
    SetEmptyHint,
    // A row's tint (RowTint), its own tooltip, and the tints whose rows the view hides.
    SetRowTint,
    SetRowTip,
    SetHiddenTints,
    // A row's group and the groups whose rows the view hides; a row's bold text.
    SetRowGroup,
    SetHiddenGroups,
    SetRowBold,
    // Where a popup for a row opens (ListView::rowPopupPoint): x in the low, y in the high word.
    GetRowPopupPoint,
    // The column that takes the width the others leave (ListView::setFillColumn).
    SetFillColumn,
};

const rt::LibraryRecord& ListViewLibrary();
intptr_t ListViewLibraryNotify(int32_t code, intptr_t param1, intptr_t param2);

namespace call {

inline rt::Triplet ListViewRef(uint32_t windowId, uint32_t unitId) {
    return rt::Triplet::Unit(windowId, unitId, kTypeListView);
}

inline rt::Triplet CallListView(ListViewCommand command, std::initializer_list<rt::Triplet> args) {
    return rt::CallLibraryCommand(rt::kListViewLibraryIndex, ListViewLibrary().commands[static_cast<int32_t>(command)],
                                  static_cast<int32_t>(args.size()), args.begin());
}

inline rt::Triplet OptionalInt(std::optional<int32_t> v) { return v ? rt::Triplet::Int(*v) : rt::Triplet::Omitted(); }

inline rt::Text GetCellText(const rt::Triplet& list, int32_t row, int32_t column = 0) {
    auto result = CallListView(ListViewCommand::GetCellText, {list, rt::Triplet::Int(row), rt::Triplet::Int(column)});
    return rt::Text::Adopt(static_cast<char*>(result.pointer()));
}

inline void SetCellText(const rt::Triplet& list, int32_t row, int32_t column, const char* textGbk) {
    CallListView(ListViewCommand::SetCellText,
                 {list, rt::Triplet::Int(row), rt::Triplet::Int(column), rt::Triplet::Text(textGbk)});
}

inline int32_t GetRowCount(const rt::Triplet& list) {
    return CallListView(ListViewCommand::GetRowCount, {list}).asInt();
}

// Absent arguments stay absent: a null caption, and each empty optional.
inline int32_t InsertRow(const rt::Triplet& list, std::optional<int32_t> position = {},
                         const char* captionGbk = nullptr, std::optional<int32_t> image = {},
                         std::optional<int32_t> stateImage = {}, std::optional<int32_t> indent = {},
                         std::optional<int32_t> data = {}) {
    return CallListView(ListViewCommand::InsertRow,
                        {list, OptionalInt(position),
                         captionGbk ? rt::Triplet::Text(captionGbk) : rt::Triplet::Omitted(), OptionalInt(image),
                         OptionalInt(stateImage), OptionalInt(indent), OptionalInt(data)})
        .asInt();
}

inline void DeleteAllRows(const rt::Triplet& list) { CallListView(ListViewCommand::DeleteAllRows, {list}); }

inline rt::Text GetColumnTitle(const rt::Triplet& list, int32_t column) {
    auto result = CallListView(ListViewCommand::GetColumnTitle, {list, rt::Triplet::Int(column)});
    return rt::Text::Adopt(static_cast<char*>(result.pointer()));
}

inline int32_t GetColumnCount(const rt::Triplet& list) {
    return CallListView(ListViewCommand::GetColumnCount, {list}).asInt();
}

// The text the list shows centred while it has no rows; the empty text shows none.
inline void SetEmptyHint(const rt::Triplet& list, const char* textGbk) {
    CallListView(ListViewCommand::SetEmptyHint, {list, rt::Triplet::Text(textGbk)});
}

inline void SetRowTint(const rt::Triplet& list, int32_t row, int32_t tint) {
    CallListView(ListViewCommand::SetRowTint, {list, rt::Triplet::Int(row), rt::Triplet::Int(tint)});
}

// An empty text removes the row's tooltip.
inline void SetRowTip(const rt::Triplet& list, int32_t row, const char* textGbk) {
    CallListView(ListViewCommand::SetRowTip, {list, rt::Triplet::Int(row), rt::Triplet::Text(textGbk)});
}

// Bit (1 << tint) set: rows of that tint are hidden from the view (not from the commands).
inline void SetHiddenTints(const rt::Triplet& list, uint32_t mask) {
    CallListView(ListViewCommand::SetHiddenTints, {list, rt::Triplet::Int(static_cast<int32_t>(mask))});
}

// The row's group (0-31), by which SetHiddenGroups hides it.
inline void SetRowGroup(const rt::Triplet& list, int32_t row, int32_t group) {
    CallListView(ListViewCommand::SetRowGroup, {list, rt::Triplet::Int(row), rt::Triplet::Int(group)});
}

// Bit (1 << group) set: rows of that group are hidden from the view (not from the commands).
inline void SetHiddenGroups(const rt::Triplet& list, uint32_t mask) {
    CallListView(ListViewCommand::SetHiddenGroups, {list, rt::Triplet::Int(static_cast<int32_t>(mask))});
}

inline void SetRowBold(const rt::Triplet& list, int32_t row, bool bold) {
    CallListView(ListViewCommand::SetRowBold, {list, rt::Triplet::Int(row), rt::Triplet::Bool(bold)});
}

// The screen point (x, y) where a popup for `row` opens.
inline std::pair<int32_t, int32_t> GetRowPopupPoint(const rt::Triplet& list, int32_t row) {
    const rt::Triplet result = CallListView(ListViewCommand::GetRowPopupPoint, {list, rt::Triplet::Int(row)});
    return {static_cast<int32_t>(result.low()), static_cast<int32_t>(result.high())};
}

inline void SetFillColumn(const rt::Triplet& list, int32_t column) {
    CallListView(ListViewCommand::SetFillColumn, {list, rt::Triplet::Int(column)});
}

} // namespace call
} // namespace units
