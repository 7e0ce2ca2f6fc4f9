/*
 * Describes each list view property in one table (its stored field, what a change does and where a
 * read comes from) and drives reading and writing of the stored block from that table.
 * ForEachStored walks the table in order and passes each stored field to the ReadField or
 * WriteField overload picked by the field's C++ type, so the table's order is the block's layout.
 * ReadListViewBlock checks the version, reads every field through one reader, then clamps the
 * whole numbers. WriteListViewBlock writes version 1 and the same fields.
 * ListViewChangeNeedsRecreation looks up a property's change kind and settles the conditional
 * kinds against the properties after the change.
 */
#include "units/ListViewProperties.h"

#include "runtime/template/ByteReader.h"
#include "units/ListViewBytes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <variant>

namespace units {
namespace {

using P = ListViewProperty;
using C = ListViewChange;
using R = ListViewReading;
using L = ListViewProperties;
namespace K = rt::kind;
// Byte-block kinds chosen for the type's own blocks: image lists and record lists.
constexpr uint16_t kImageListKind = K::kBlock1012;
constexpr uint16_t kRecordsKind = K::kBlock1023;

// The properties in block order, the words and then the byte blocks; EditedText is not stored.
constexpr ListViewPropertyRow kRows[] = {
    {P::Border, "Border", K::kChoice, {&L::border, C::Border, 0, 5}},
    {P::TextColor,
     "TextColor",
     K::kColour,
     {.member = &L::textColor, .change = C::Colours, .read = R::ControlTextColour}},
    {P::TextBackColor,
     "TextBackColor",
     K::kColour,
     {.member = &L::textBackColor, .change = C::Colours, .read = R::ControlTextBackColour}},
    {P::BackColor,
     "BackColor",
     K::kColour,
     {.member = &L::backColor, .change = C::Colours, .read = R::ControlBackColour}},
    {P::ViewType, "ViewType", K::kChoice, {&L::viewType, C::Recreate, 0, 3}},
    {P::IconAlignment, "IconAlignment", K::kChoice, {&L::iconAlignment, C::RecreateInIconView, 0, 1}},
    {P::AutoArrange, "AutoArrange", K::kBool, {&L::autoArrange, C::RecreateInIconView}},
    {P::WrapLabels, "WrapLabels", K::kBool, {&L::wrapLabels, C::LabelWrap}},
    {P::HideHeader, "HideHeader", K::kBool, {&L::hideHeader, C::HeaderStyle}},
    {P::HeaderClickable, "HeaderClickable", K::kBool, {&L::headerClickable, C::RecreateInReport}},
    {P::FullRowSelect, "FullRowSelect", K::kBool, {&L::fullRowSelect, C::RecreateInReport}},
    {P::GridLines, "GridLines", K::kBool, {&L::gridLines, C::RecreateInReport}},
    {P::HeaderDragDrop, "HeaderDragDrop", K::kBool, {&L::headerDragDrop, C::RecreateInReport}},
    {P::HotTracking, "HotTracking", K::kBool, {&L::hotTracking, C::Recreate}},
    {P::HandCursor, "HandCursor", K::kBool, {&L::handCursor, C::RecreateWhenHotTracking}},
    {P::UnderlineCold, "UnderlineCold", K::kBool, {&L::underlineCold, C::RecreateWhenHotTracking}},
    {P::UnderlineHot, "UnderlineHot", K::kBool, {&L::underlineHot, C::RecreateWhenHotTracking}},
    {P::EditLabels, "EditLabels", K::kBool, {&L::editLabels, C::Recreate}},
    {P::SortOrder, "SortOrder", K::kChoice, {&L::sortOrder, C::Recreate, 0, 2}},
    {P::CheckBoxes, "CheckBoxes", K::kBool, {&L::checkBoxes, C::Recreate}},
    {P::FlatScrollBars, "FlatScrollBars", K::kBool, {&L::flatScrollBars, C::Recreate}},
    {P::SingleSelection, "SingleSelection", K::kBool, {&L::singleSelection, C::Recreate}},
    {P::CurrentSelection,
     "CurrentSelection",
     K::kInteger,
     {.member = &L::currentSelection, .change = C::CurrentSelection, .low = -1, .read = R::SelectedRow}},
    {P::ShowSelectionAlways, "ShowSelectionAlways", K::kBool, {&L::showSelectionAlways, C::Recreate}},
    {P::Font, "Font", K::kFont, {&L::font, C::Font}},
    {P::HeaderImages, "HeaderImages", kImageListKind, {&L::headerImages, C::Images}},
    {P::Images, "Images", kImageListKind, {&L::images, C::Images}},
    {P::Columns, "Columns", kRecordsKind, {&L::columns, C::RecreateInReport}},
    {P::StateImages, "StateImages", kImageListKind, {&L::stateImages, C::Images}},
    {P::InitialRows, "InitialRows", kRecordsKind, {&L::initialRows, C::InitialRows}},
    {P::EditedText, "EditedText", K::kText, {.member = std::monostate{}, .change = C::None, .read = R::EditedText}},
};

// Fields that fail to read keep their default values; the caller sees the failure through
// reader.failed().
void ReadField(rt::ByteReader& reader, int32_t& out, std::string_view what) { reader.readI32(out, what); }
void ReadField(rt::ByteReader& reader, uint32_t& out, std::string_view what) { reader.readU32(out, what); }
// Any non-zero word reads as true, so a stored 2 loads as true and is written back as 1.
void ReadField(rt::ByteReader& reader, bool& out, std::string_view what) {
    uint32_t v = 0;
    if (reader.readU32(v, what))
        out = v != 0;
}
// A 32-bit count, then that many raw bytes taken as they are; the text is not decoded.
void ReadField(rt::ByteReader& reader, std::string& out, std::string_view what) {
    uint32_t size = 0;
    std::span<const std::byte> bytes;
    if (reader.readCount(size, 1, what) && reader.readSpan(size, bytes, what))
        out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteField(std::string& out, int32_t value) { AppendI32(out, value); }
// The colour's bits are written unchanged through the signed word. For example, 0xFFFFFF goes out
// as the word 16777215.
void WriteField(std::string& out, uint32_t value) { AppendI32(out, static_cast<int32_t>(value)); }
void WriteField(std::string& out, bool value) { AppendI32(out, value ? 1 : 0); }
void WriteField(std::string& out, const std::string& value) { AppendCounted(out, value); }

// Calls `field` with the stored field of each row that the block holds, in block order.
template <class Properties, class Field> void ForEachStored(Properties& p, Field field) {
    // The EditedText row holds std::monostate rather than a field pointer. It is skipped here, so
    // it takes no space in the block.
    for (const ListViewPropertyRow& row : kRows)
        std::visit(
            [&](auto member) {
                if constexpr (!std::is_same_v<decltype(member), std::monostate>)
                    field(row, p.*member);
            },
            row.serve.member);
}

} // namespace

// Built from the same rows when the program is compiled, so the descriptors and the block layout
// cannot drift apart.
constinit const std::array<rt::PropertyDescriptor, kListViewPropertyCount> kListViewPropertyDescriptors =
    rt::PropertyDescriptors(kRows);

const ListViewPropertyRow* FindListViewProperty(int32_t property) { return rt::FindProperty(kRows, property); }

rt::ReadResult<ListViewProperties> ReadListViewBlock(std::span<const std::byte> data) {
    ListViewProperties p;
    // A missing block loads the defaults that ListViewProperties declares, and does not fail.
    if (data.empty())
        return p;
    rt::ByteReader reader(data);
    uint32_t version = 0;
    // Versions 0 and 1 both read the same fields. If the version word itself cannot be read, the
    // reader is already failed, the field reads below do nothing, and the check after them reports
    // the error.
    if (reader.readU32(version, "list view version") && version > kListBlockVersion)
        return rt::ReadResult<ListViewProperties>::Failure("list view version " + std::to_string(version) +
                                                           " is newer than 1");
    // Every read goes through the bounds-checked reader, which stays failed after a failure.
    ForEachStored(p, [&](const ListViewPropertyRow& row, auto& field) { ReadField(reader, field, row.name); });
    // Checked once after all the reads. A block that ends early fails as a whole, and no partly
    // read properties are returned.
    if (reader.failed())
        return rt::ReadResult<ListViewProperties>::Failure(reader.error());
    // Clamping runs only after a successful read. For example, a stored ViewType of 7 is brought
    // back within 0-3.
    for (const ListViewPropertyRow& row : kRows)
        rt::ClampKept(p, row);
    return p;
}

std::vector<std::byte> WriteListViewBlock(const ListViewProperties& p) {
    std::string out;
    // Always writes the newest version, so a block written here reads back with every field.
    AppendI32(out, kListBlockVersion);
    ForEachStored(p, [&](const ListViewPropertyRow&, const auto& field) { WriteField(out, field); });
    std::vector<std::byte> bytes(out.size());
    std::memcpy(bytes.data(), out.data(), out.size());
    return bytes;
}

bool ListViewChangeNeedsRecreation(ListViewProperty property, const ListViewProperties& after) {
    const ListViewPropertyRow* row = FindListViewProperty(static_cast<int32_t>(property));
    // An unknown property is treated as Stored and never re-creates. GridLines, for example, is
    // RecreateInReport: with viewType 3 after the change it re-creates the control, and with
    // viewType 0 it does not.
    switch (row ? row->serve.change : C::Stored) {
    case C::Recreate:
        return true;
    case C::RecreateInIconView:
        return after.isIconView();
    case C::RecreateInReport:
        return after.isReport();
    case C::RecreateWhenHotTracking:
        return after.hotTracking;
    default:
        return false;
    }
}

} // namespace units
