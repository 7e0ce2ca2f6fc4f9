#include "units/ListViewProperties.h"

#include "runtime/template/ByteReader.h"
#include "units/ListViewBytes.h"

#include <algorithm>
#include <cstring>

namespace units {
namespace {

struct Range {
    int32_t low, high;
};
constexpr Range kBorderRange{0, 5};
constexpr Range kViewTypeRange{0, 3};
constexpr Range kIconAlignmentRange{0, 1};
constexpr Range kSortOrderRange{0, 2};

int32_t Clamp(int32_t value, Range range) {
    return std::clamp(value, range.low, range.high);
}

// Reads the fields in block order; every read goes through the bounds-checked reader.
class BlockFields {
public:
    explicit BlockFields(std::span<const std::byte> data) : reader_(data) {}

    void word(int32_t& out, std::string_view what) { reader_.readI32(out, what); }
    void colour(uint32_t& out, std::string_view what) { reader_.readU32(out, what); }
    void flag(bool& out, std::string_view what) {
        uint32_t v = 0;
        if (reader_.readU32(v, what))
            out = v != 0;
    }
    void block(std::string& out, std::string_view what) {
        uint32_t size = 0;
        std::span<const std::byte> bytes;
        if (reader_.readCount(size, 1, what) && reader_.readSpan(size, bytes, what))
            out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    rt::ByteReader& reader() { return reader_; }

private:
    rt::ByteReader reader_;
};

} // namespace

void ListViewProperties::clamp() {
    border = Clamp(border, kBorderRange);
    viewType = Clamp(viewType, kViewTypeRange);
    iconAlignment = Clamp(iconAlignment, kIconAlignmentRange);
    sortOrder = Clamp(sortOrder, kSortOrderRange);
    currentSelection = std::max(currentSelection, -1);
}

rt::ReadResult<ListViewProperties> ReadListViewBlock(std::span<const std::byte> data) {
    ListViewProperties p;
    if (data.empty())
        return p;
    BlockFields f(data);
    uint32_t version = 0;
    if (f.reader().readU32(version, "list view version") && version > kListBlockVersion)
        return rt::ReadResult<ListViewProperties>::Failure("list view version " + std::to_string(version) +
                                                           " is newer than 1");
    f.word(p.border, "Border");
    f.colour(p.textColor, "TextColor");
    f.colour(p.textBackColor, "TextBackColor");
    f.colour(p.backColor, "BackColor");
    f.word(p.viewType, "ViewType");
    f.word(p.iconAlignment, "IconAlignment");
    f.flag(p.autoArrange, "AutoArrange");
    f.flag(p.wrapLabels, "WrapLabels");
    f.flag(p.hideHeader, "HideHeader");
    f.flag(p.headerClickable, "HeaderClickable");
    f.flag(p.fullRowSelect, "FullRowSelect");
    f.flag(p.gridLines, "GridLines");
    f.flag(p.headerDragDrop, "HeaderDragDrop");
    f.flag(p.hotTracking, "HotTracking");
    f.flag(p.handCursor, "HandCursor");
    f.flag(p.underlineCold, "UnderlineCold");
    f.flag(p.underlineHot, "UnderlineHot");
    f.flag(p.editLabels, "EditLabels");
    f.word(p.sortOrder, "SortOrder");
    f.flag(p.checkBoxes, "CheckBoxes");
    f.flag(p.flatScrollBars, "FlatScrollBars");
    f.flag(p.singleSelection, "SingleSelection");
    f.word(p.currentSelection, "CurrentSelection");
    f.flag(p.showSelectionAlways, "ShowSelectionAlways");
    f.block(p.font, "Font");
    f.block(p.headerImages, "HeaderImages");
    f.block(p.images, "Images");
    f.block(p.columns, "Columns");
    f.block(p.stateImages, "StateImages");
    f.block(p.initialRows, "InitialRows");
    if (f.reader().failed())
        return rt::ReadResult<ListViewProperties>::Failure(f.reader().error());
    p.clamp();
    return p;
}

std::vector<std::byte> WriteListViewBlock(const ListViewProperties& p) {
    std::string out;
    auto word = [&](int32_t v) { AppendI32(out, v); };
    auto flag = [&](bool v) { AppendI32(out, v ? 1 : 0); };
    word(kListBlockVersion);
    word(p.border);
    word(static_cast<int32_t>(p.textColor));
    word(static_cast<int32_t>(p.textBackColor));
    word(static_cast<int32_t>(p.backColor));
    word(p.viewType);
    word(p.iconAlignment);
    flag(p.autoArrange);
    flag(p.wrapLabels);
    flag(p.hideHeader);
    flag(p.headerClickable);
    flag(p.fullRowSelect);
    flag(p.gridLines);
    flag(p.headerDragDrop);
    flag(p.hotTracking);
    flag(p.handCursor);
    flag(p.underlineCold);
    flag(p.underlineHot);
    flag(p.editLabels);
    word(p.sortOrder);
    flag(p.checkBoxes);
    flag(p.flatScrollBars);
    flag(p.singleSelection);
    word(p.currentSelection);
    flag(p.showSelectionAlways);
    for (const std::string* block : {&p.font, &p.headerImages, &p.images, &p.columns, &p.stateImages, &p.initialRows})
        AppendCounted(out, *block);
    std::vector<std::byte> bytes(out.size());
    std::memcpy(bytes.data(), out.data(), out.size());
    return bytes;
}

bool ListViewChangeNeedsRecreation(ListViewProperty property, const ListViewProperties& after) {
    using P = ListViewProperty;
    switch (property) {
    case P::ViewType:
    case P::HotTracking:
    case P::EditLabels:
    case P::SortOrder:
    case P::CheckBoxes:
    case P::FlatScrollBars:
    case P::SingleSelection:
    case P::ShowSelectionAlways:
        return true;
    case P::IconAlignment:
    case P::AutoArrange:
        return after.isIconView();
    case P::Columns:
    case P::HeaderClickable:
    case P::FullRowSelect:
    case P::GridLines:
    case P::HeaderDragDrop:
        return after.isReport();
    case P::HandCursor:
    case P::UnderlineCold:
    case P::UnderlineHot:
        return after.hotTracking;
    default:
        return false;
    }
}

} // namespace units
