#include "units/ListViewProperties.h"

#include "runtime/template/ByteReader.h"
#include "units/ListViewBytes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <variant>

namespace units {
namespace {

using P = ListViewProperty;
using C = ListViewChange;
using R = ListViewReading;
using L = ListViewProperties;

// The stored properties in block order: the words, then the byte blocks.
constexpr ListViewPropertyRow kRows[] = {
    {P::Border, "Border", &L::border, C::Border, R::Stored, 0, 5},
    {P::TextColor, "TextColor", &L::textColor, C::Colours, R::ControlTextColour},
    {P::TextBackColor, "TextBackColor", &L::textBackColor, C::Colours, R::ControlTextBackColour},
    {P::BackColor, "BackColor", &L::backColor, C::Colours, R::ControlBackColour},
    {P::ViewType, "ViewType", &L::viewType, C::Recreate, R::Stored, 0, 3},
    {P::IconAlignment, "IconAlignment", &L::iconAlignment, C::RecreateInIconView, R::Stored, 0, 1},
    {P::AutoArrange, "AutoArrange", &L::autoArrange, C::RecreateInIconView},
    {P::WrapLabels, "WrapLabels", &L::wrapLabels, C::LabelWrap},
    {P::HideHeader, "HideHeader", &L::hideHeader, C::HeaderStyle},
    {P::HeaderClickable, "HeaderClickable", &L::headerClickable, C::RecreateInReport},
    {P::FullRowSelect, "FullRowSelect", &L::fullRowSelect, C::RecreateInReport},
    {P::GridLines, "GridLines", &L::gridLines, C::RecreateInReport},
    {P::HeaderDragDrop, "HeaderDragDrop", &L::headerDragDrop, C::RecreateInReport},
    {P::HotTracking, "HotTracking", &L::hotTracking, C::Recreate},
    {P::HandCursor, "HandCursor", &L::handCursor, C::RecreateWhenHotTracking},
    {P::UnderlineCold, "UnderlineCold", &L::underlineCold, C::RecreateWhenHotTracking},
    {P::UnderlineHot, "UnderlineHot", &L::underlineHot, C::RecreateWhenHotTracking},
    {P::EditLabels, "EditLabels", &L::editLabels, C::Recreate},
    {P::SortOrder, "SortOrder", &L::sortOrder, C::Recreate, R::Stored, 0, 2},
    {P::CheckBoxes, "CheckBoxes", &L::checkBoxes, C::Recreate},
    {P::FlatScrollBars, "FlatScrollBars", &L::flatScrollBars, C::Recreate},
    {P::SingleSelection, "SingleSelection", &L::singleSelection, C::Recreate},
    {P::CurrentSelection, "CurrentSelection", &L::currentSelection, C::CurrentSelection, R::SelectedRow, -1},
    {P::ShowSelectionAlways, "ShowSelectionAlways", &L::showSelectionAlways, C::Recreate},
    {P::Font, "Font", &L::font, C::Font},
    {P::HeaderImages, "HeaderImages", &L::headerImages, C::Images},
    {P::Images, "Images", &L::images, C::Images},
    {P::Columns, "Columns", &L::columns, C::RecreateInReport},
    {P::StateImages, "StateImages", &L::stateImages, C::Images},
    {P::InitialRows, "InitialRows", &L::initialRows, C::InitialRows},
};
static_assert(std::size(kRows) == kListViewPropertyCount - kListViewFirstOwnProperty - 1,
              "every property but EditedText has a row");

// Row positions by property number; -1 where there is none.
constexpr auto kRowOf = [] {
    std::array<int8_t, kListViewPropertyCount> at{};
    at.fill(-1);
    for (size_t i = 0; i < std::size(kRows); ++i)
        at[static_cast<size_t>(kRows[i].property)] = static_cast<int8_t>(i);
    return at;
}();

void ReadField(rt::ByteReader& reader, int32_t& out, std::string_view what) { reader.readI32(out, what); }
void ReadField(rt::ByteReader& reader, uint32_t& out, std::string_view what) { reader.readU32(out, what); }
void ReadField(rt::ByteReader& reader, bool& out, std::string_view what) {
    uint32_t v = 0;
    if (reader.readU32(v, what))
        out = v != 0;
}
void ReadField(rt::ByteReader& reader, std::string& out, std::string_view what) {
    uint32_t size = 0;
    std::span<const std::byte> bytes;
    if (reader.readCount(size, 1, what) && reader.readSpan(size, bytes, what))
        out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteField(std::string& out, int32_t value) { AppendI32(out, value); }
void WriteField(std::string& out, uint32_t value) { AppendI32(out, static_cast<int32_t>(value)); }
void WriteField(std::string& out, bool value) { AppendI32(out, value ? 1 : 0); }
void WriteField(std::string& out, const std::string& value) { AppendCounted(out, value); }

} // namespace

const ListViewPropertyRow* FindListViewProperty(int32_t property) {
    if (property < 0 || property >= kListViewPropertyCount || kRowOf[static_cast<size_t>(property)] < 0)
        return nullptr;
    return &kRows[kRowOf[static_cast<size_t>(property)]];
}

void ListViewProperties::clamp() {
    for (const ListViewPropertyRow& row : kRows)
        if (auto member = std::get_if<int32_t L::*>(&row.member))
            this->** member = std::clamp(this->**member, row.low, row.high);
}

rt::ReadResult<ListViewProperties> ReadListViewBlock(std::span<const std::byte> data) {
    ListViewProperties p;
    if (data.empty())
        return p;
    rt::ByteReader reader(data);
    uint32_t version = 0;
    if (reader.readU32(version, "list view version") && version > kListBlockVersion)
        return rt::ReadResult<ListViewProperties>::Failure("list view version " + std::to_string(version) +
                                                           " is newer than 1");
    // Every read goes through the bounds-checked reader, which stays failed after a failure.
    for (const ListViewPropertyRow& row : kRows)
        std::visit([&](auto member) { ReadField(reader, p.*member, row.name); }, row.member);
    if (reader.failed())
        return rt::ReadResult<ListViewProperties>::Failure(reader.error());
    p.clamp();
    return p;
}

std::vector<std::byte> WriteListViewBlock(const ListViewProperties& p) {
    std::string out;
    AppendI32(out, kListBlockVersion);
    for (const ListViewPropertyRow& row : kRows)
        std::visit([&](auto member) { WriteField(out, p.*member); }, row.member);
    std::vector<std::byte> bytes(out.size());
    std::memcpy(bytes.data(), out.data(), out.size());
    return bytes;
}

bool ListViewChangeNeedsRecreation(ListViewProperty property, const ListViewProperties& after) {
    const ListViewPropertyRow* row = FindListViewProperty(static_cast<int32_t>(property));
    switch (row ? row->change : C::Stored) {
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
