/*
 * Builds the tool's window template in memory and creates the list view and drag-and-drop object
 * units by looking up the create operation on their data type descriptors. StoredToolUnit writes
 * that template with the template writer and reads it back, so tests get records exactly as the
 * reader returns them. ListViewFixture owns a shown window, the unit host and at most one list:
 * createList first unregisters any earlier list, then creates and registers a new one, and the
 * destructor unregisters whatever list remains. setProperty and getProperty reach the type's
 * property operations, shifting each enumerator down by 8 to the operation's index.
 */
#include "ListViewFixtures.h"

#include "runtime/Gbk.h"
#include "runtime/template/TemplateReader.h"
#include "runtime/template/TemplateWriter.h"
#include "units/DragDropLibrary.h"
#include "units/ListViewLibrary.h"
#include "units/ListViewRecords.h"

namespace units_test {
namespace {

// The mouse pointer field is set to four zero-initialised bytes; the caller chooses flags and type
// data.
rt::UnitRecord UnitOfType(uint32_t type, int32_t left, int32_t top, int32_t width, int32_t height, uint32_t flags,
                          std::vector<std::byte> typeData) {
    rt::UnitRecord unit;
    unit.dataType = type;
    unit.left = left;
    unit.top = top;
    unit.width = width;
    unit.height = height;
    unit.mousePointer = std::vector<std::byte>(4);
    unit.flags = flags;
    unit.typeData = std::move(typeData);
    return unit;
}

// The window's own record gets the written default window type data, replacing the empty data
// given to UnitOfType. The drag-and-drop object has flags 0, so it is neither visible nor a tab
// stop, while the list is both.
rt::WindowTemplate ToolWindow() {
    rt::TemplateWindow window;
    window.id = kWindowId;
    rt::UnitRecord own = UnitOfType(rt::kTypeWindow, 50, 50, 774, 457, rt::kUnitVisible, {});
    own.typeData = rt::WriteWindowTypeData(rt::WindowTypeData{});
    window.records.push_back({rt::kWindowRecordId, own});
    units::DropAcceptance filesOnly;
    filesOnly.files = true;
    window.records.push_back({kDragDropObjectId, UnitOfType(units::kTypeDragDropObject, 688, 256, 26, 26, 0,
                                                            units::WriteDragDropObjectBlock(filesOnly))});
    window.records.push_back(
        {kListId, UnitOfType(units::kTypeListView, 0, 40, 768, 384, rt::kUnitVisible | rt::kUnitTabStop,
                             units::WriteListViewBlock(ToolListProperties()))});
    rt::WindowTemplate model;
    model.windows.push_back(std::move(window));
    return model;
}

// EXPECT_NE records a missing create operation as a test failure but lets the test go on, so the
// result is then null; otherwise the unit the operation returns is cast to Unit and owned by the
// unique_ptr.
template <class Unit>
std::unique_ptr<Unit> CreateThrough(const rt::DataTypeDescriptor& type, const rt::UnitCreateInfo& info) {
    auto create = rt::FindOperation<rt::op::Create>(&type, rt::op::kCreate);
    EXPECT_NE(create, nullptr);
    return std::unique_ptr<Unit>(create ? static_cast<Unit*>(create(info)) : nullptr);
}

// The list view is entry 3 of its library's data types, and the drag-and-drop object is entry 0 of
// its own library.
const rt::DataTypeDescriptor& ListViewType() { return units::ListViewLibrary().dataTypes[3]; }

} // namespace

// The four column widths add up to 40 + 120 + 490 + 114 = 764, which fits inside the list's width
// of 768.
units::ListViewProperties ToolListProperties() {
    units::ListViewProperties p;
    p.viewType = static_cast<int32_t>(units::ListViewType::Report);
    p.border = 1;
    p.fullRowSelect = true;
    p.gridLines = true;
    p.singleSelection = true;
    p.headerClickable = true;
    p.currentSelection = -1;
    p.columns = units::WriteColumns({
        {false, -1, units::ColumnAlignment::Left, 40, rt::Gbk("编号")},
        {false, -1, units::ColumnAlignment::Left, 120, rt::Gbk("单号")},
        {false, -1, units::ColumnAlignment::Left, 490, rt::Gbk("地点和跟踪进度")},
        {false, -1, units::ColumnAlignment::Left, 114, rt::Gbk("快递公司")},
    });
    return p;
}

// findRecord gives a negative index when the unit is absent; EXPECT_GE only records that as a
// failure. The record is returned by value.
rt::UnitRecord StoredToolUnit(uint32_t unitId) {
    auto read = rt::ReadWindowTemplate(rt::WriteWindowTemplate(ToolWindow()));
    EXPECT_TRUE(read.ok()) << read.error();
    const rt::TemplateWindow& window = read.value().windows.front();
    int32_t at = window.findRecord(unitId);
    EXPECT_GE(at, 0);
    return *window.records[static_cast<size_t>(at)].unit();
}

// Only the visible and tab-stop flags are turned into style bits, and every unit gets control id
// 100.
rt::UnitCreateInfo CreateInfoFor(const rt::UnitRecord& record, uint32_t unitId, QWidget* parent) {
    rt::UnitCreateInfo info;
    info.typeData = record.typeData;
    info.style = (record.visible() ? rt::style::kVisible : 0) | (record.tabStop() ? rt::style::kTabStop : 0);
    info.parent = parent;
    info.controlId = 100;
    info.left = record.left;
    info.top = record.top;
    info.width = record.width;
    info.height = record.height;
    info.windowId = kWindowId;
    info.unitId = unitId;
    return info;
}

// Borrows the list's geometry (0, 40, 768 x 384) from a visible record with type 0 and no tab
// stop, then puts the given type data in place of that record's empty data.
rt::UnitCreateInfo CreateInfoFor(const std::vector<std::byte>& typeData, uint32_t unitId, QWidget* parent) {
    rt::UnitRecord record = UnitOfType(0, 0, 40, 768, 384, rt::kUnitVisible, {});
    rt::UnitCreateInfo info = CreateInfoFor(record, unitId, parent);
    info.typeData = typeData;
    return info;
}

std::unique_ptr<units::ListView> CreateListView(const rt::UnitCreateInfo& info) {
    return CreateThrough<units::ListView>(ListViewType(), info);
}

std::unique_ptr<units::DragDropObject> CreateDragDropObject(const rt::UnitCreateInfo& info) {
    return CreateThrough<units::DragDropObject>(units::DragDropLibrary().dataTypes[0], info);
}

// --- ListViewFixture ---------------------------------------------------------------------

ListViewFixture::ListViewFixture() {
    // The window has the size of the template's own record and is shown, so the views get real
    // geometry and visualRect and hit tests give usable points.
    window.resize(774, 457);
    window.show();
}

ListViewFixture::~ListViewFixture() {
    if (list)
        host.remove(*list);
}

// The earlier list is removed from the host before the unique_ptr is reassigned and destroys it.
// When creation fails, list stays null and listHandle keeps its old value.
bool ListViewFixture::createList(const std::vector<std::byte>& typeData) {
    if (list)
        host.remove(*list);
    list = CreateListView(CreateInfoFor(typeData, kListId, &window));
    if (list)
        listHandle = host.add(*list);
    return list != nullptr;
}

bool ListViewFixture::createList(const units::ListViewProperties& properties) {
    return createList(units::WriteListViewBlock(properties));
}

rt::Triplet ListViewFixture::listRef() const { return units::call::ListViewRef(kWindowId, kListId); }

// The result of the property-changed operation is passed through to the caller unchanged. For
// example, an enumerator of 8 reaches the operation as index 0.
int32_t ListViewFixture::setProperty(units::ListViewProperty property, uint64_t word, std::string bytes) {
    auto change = rt::FindOperation<rt::op::PropertyChanged>(&ListViewType(), rt::op::kPropertyChanged);
    return change(*list, static_cast<int32_t>(property) - 8, rt::PropertyValue{word, std::move(bytes)});
}

rt::PropertyValue ListViewFixture::getProperty(units::ListViewProperty property) {
    auto get = rt::FindOperation<rt::op::GetProperty>(&ListViewType(), rt::op::kGetProperty);
    return get(*list, static_cast<int32_t>(property) - 8);
}

} // namespace units_test
