#pragma once

// Fixtures for the list view and drag-and-drop tests: the tool's window as the
// template writer stores it, and units created through their libraries' data
// type descriptors (operation 1), as the window loader creates them.

#include "ListViewTestHost.h"
#include "runtime/template/WindowTemplate.h"
#include "units/DragDropObject.h"
#include "units/ListView.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <vector>

namespace units_test {

constexpr uint32_t kWindowId = 0x52010001;
constexpr uint32_t kListId = 0x16010003;
constexpr uint32_t kDragDropObjectId = 0x16010009;

// The list view of the tool's window: report view, Border 1, full-row selection, grid
// lines, single selection, a clickable header, CurrentSelection -1 and the columns
// 编号 40, 单号 120, 地点和跟踪进度 490, 快递公司 114.
units::ListViewProperties ToolListProperties();

// A unit record of the tool's window (the list view at 0, 40, 768 x 384, or the
// drag-and-drop object accepting files only), written with the template writer and
// read back with the template reader.
rt::UnitRecord StoredToolUnit(uint32_t unitId);

rt::UnitCreateInfo CreateInfoFor(const rt::UnitRecord& record, uint32_t unitId, QWidget* parent);
rt::UnitCreateInfo CreateInfoFor(const std::vector<std::byte>& typeData, uint32_t unitId, QWidget* parent);

// Operation 1 of the list view and of the drag-and-drop object type.
std::unique_ptr<units::ListView> CreateListView(const rt::UnitCreateInfo& info);
std::unique_ptr<units::DragDropObject> CreateDragDropObject(const rt::UnitCreateInfo& info);

// A shown window holding a list view created from type data, registered with the host.
class ListViewFixture : public ::testing::Test {
protected:
    ListViewFixture();
    ~ListViewFixture() override;

    // Creates the list (replacing any earlier one); false when creation fails.
    bool createList(const std::vector<std::byte>& typeData);
    bool createList(const units::ListViewProperties& properties);
    rt::Triplet listRef() const;
    // Operation 4 and 6 through the type's interface entry, with property indices from 8.
    int32_t setProperty(units::ListViewProperty property, uint64_t word, std::string bytes = {});
    rt::PropertyValue getProperty(units::ListViewProperty property);

    UnitHost host;
    QWidget window;
    std::unique_ptr<units::ListView> list;
    int32_t listHandle = 0;
};

} // namespace units_test
