#pragma once

// The list view's own properties (indices 8-38) and their stored block.
//
// Block layout (all integers 32-bit little-endian; a byte block is a 32-bit
// length and that many bytes):
//   version (0 or 1; anything above 1 fails the load)
//   Border, TextColor, TextBackColor, BackColor
//   ViewType, IconAlignment, AutoArrange, WrapLabels
//   HideHeader, HeaderClickable, FullRowSelect, GridLines, HeaderDragDrop
//   HotTracking, HandCursor, UnderlineCold, UnderlineHot, EditLabels, SortOrder,
//   CheckBoxes, FlatScrollBars, SingleSelection, CurrentSelection, ShowSelectionAlways
//   blocks: Font, HeaderImages, Images, Columns, StateImages, InitialRows
// Booleans are 0 or 1 when written; any non-zero word reads as true.

#include "runtime/DataTypeDescriptor.h"
#include "runtime/PropertyTable.h"
#include "runtime/template/ReadResult.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace units {

enum class ListViewProperty : int32_t {
    Border = 8,
    TextColor,
    TextBackColor,
    BackColor,
    Font,
    ViewType,
    IconAlignment,
    AutoArrange,
    WrapLabels,
    Columns,
    HideHeader,
    HeaderImages,
    HeaderClickable,
    FullRowSelect,
    GridLines,
    HeaderDragDrop,
    Images,
    StateImages,
    HotTracking,
    HandCursor,
    UnderlineCold,
    UnderlineHot,
    EditLabels,
    SortOrder,
    CheckBoxes,
    FlatScrollBars,
    SingleSelection,
    CurrentSelection,
    ShowSelectionAlways,
    InitialRows,
    EditedText, // 38
};
constexpr int32_t kListViewFirstOwnProperty = 8;
constexpr int32_t kListViewPropertyCount = 39;

enum class ListViewType : int32_t { LargeIcons = 0, SmallIcons = 1, List = 2, Report = 3 };

constexpr uint32_t kListBlockVersion = 1;

struct ListViewProperties {
    int32_t border = 1;
    uint32_t textColor = 0;
    uint32_t textBackColor = 0xFFFFFF;
    uint32_t backColor = 0xFFFFFF;
    std::string font; // a 60-byte logical-font record, or anything else for the default font
    int32_t viewType = 0;
    int32_t iconAlignment = 0;
    bool autoArrange = true;
    bool wrapLabels = true;
    std::string columns; // column records
    bool hideHeader = false;
    std::string headerImages; // image list blocks
    bool headerClickable = true;
    bool fullRowSelect = false;
    bool gridLines = false;
    bool headerDragDrop = false;
    std::string images;
    std::string stateImages;
    bool hotTracking = false;
    bool handCursor = true;
    bool underlineCold = true;
    bool underlineHot = true;
    bool editLabels = false;
    int32_t sortOrder = 0;
    bool checkBoxes = false;
    bool flatScrollBars = false;
    bool singleSelection = true;
    int32_t currentSelection = -1;
    bool showSelectionAlways = false;
    std::string initialRows; // row records

    ListViewType view() const { return static_cast<ListViewType>(viewType); }
    bool isReport() const { return view() == ListViewType::Report; }
    bool isIconView() const { return view() == ListViewType::LargeIcons || view() == ListViewType::SmallIcons; }

    bool operator==(const ListViewProperties&) const = default;
};

// What a change of a property does to the live control.
enum class ListViewChange : uint8_t {
    Stored,                  // kept; takes effect with the styles that use it
    None,                    // read-only: a write is ignored
    Recreate,                // the control is made again
    RecreateInIconView,      // ... when the view shows icons
    RecreateInReport,        // ... in the report view
    RecreateWhenHotTracking, // ... while hot tracking is on
    Border,
    Colours,
    Font,
    LabelWrap,
    HeaderStyle,
    Images,
    InitialRows,
    CurrentSelection,
};

// Where a read of a property comes from: the stored field, or the control as it is.
enum class ListViewReading : uint8_t {
    Stored,
    ControlTextColour,
    ControlTextBackColour,
    ControlBackColour,
    SelectedRow,
    EditedText, // the live edit's text
};

// One property: its field (none for EditedText), what a change of it does and where a read
// comes from; whole numbers are kept within their range. Its name is the one the reasons of
// a failed block read give.
using ListViewPropertyRow =
    rt::PropertyRow<rt::Kept<ListViewProperties, ListViewChange, ListViewReading>, ListViewProperty>;

// The row of property `property` (8-38), or null.
const ListViewPropertyRow* FindListViewProperty(int32_t property);
// The type's descriptors, made from its rows.
extern const std::array<rt::PropertyDescriptor, kListViewPropertyCount> kListViewPropertyDescriptors;

// The properties of a stored block; empty data gives the defaults. A version above 1
// or a block that ends early fails.
rt::ReadResult<ListViewProperties> ReadListViewBlock(std::span<const std::byte> data);
std::vector<std::byte> WriteListViewBlock(const ListViewProperties& properties);

// Whether a change of `property` re-creates the control, judged on the properties as
// they are after the change.
bool ListViewChangeNeedsRecreation(ListViewProperty property, const ListViewProperties& after);

} // namespace units
