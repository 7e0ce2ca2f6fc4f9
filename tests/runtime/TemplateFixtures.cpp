/*
 * Builds, as data, the window templates that TemplateFixtures.h describes; tests write them with
 * the template writer and read them back. Small helpers make byte vectors, pair a unit or menu
 * item record with its id, and fill a window's own record or a control. FullTypeData moves every
 * window type data field off its default and sets a class name only for version 6. SampleTemplate
 * and MarkedTemplate assemble windows from these pieces in a fixed record order, which the tests
 * rely on.
 */
#include "TemplateFixtures.h"

#include "runtime/Gbk.h"
#include "runtime/template/TemplateWriter.h"

namespace template_fixtures {

using namespace rt;

namespace {

// Lets byte contents be written as small integer lists.
std::vector<std::byte> Bytes(std::initializer_list<uint8_t> values) {
    std::vector<std::byte> out;
    for (uint8_t v : values)
        out.push_back(std::byte{v});
    return out;
}

TemplateRecord Unit(uint32_t id, UnitRecord unit) { return {id, std::move(unit)}; }

// By default an item has no shortcut, no flags and kNoHandler as its handler.
TemplateRecord MenuItem(uint32_t id, int32_t level, std::string caption, uint32_t flags = 0, int32_t shortcut = 0,
                        int32_t handler = kNoHandler) {
    MenuItemRecord item;
    item.level = level;
    item.caption = std::move(caption);
    item.flags = flags;
    item.shortcut = shortcut;
    item.handlerOffset = handler;
    return {id, std::move(item)};
}

UnitRecord WindowRecord(const WindowTypeData& data, int32_t width, int32_t height) {
    UnitRecord window;
    window.dataType = kTypeWindow;
    window.left = 50;
    window.top = 50;
    window.width = width;
    window.height = height;
    window.mousePointer = Bytes({0, 0, 0, 0});
    window.flags = kUnitVisible;
    // The window's type data is stored as the byte image WriteWindowTypeData makes, so readers see
    // it only as bytes.
    window.typeData = WriteWindowTypeData(data);
    return window;
}

// Every control gets the same 142 by 32 size and a four-byte zero mouse pointer. Callers change
// single fields afterwards.
UnitRecord Control(uint32_t type, std::string name, int32_t left, int32_t top, uint32_t flags) {
    UnitRecord unit;
    unit.dataType = type;
    unit.name = std::move(name);
    unit.left = left;
    unit.top = top;
    unit.width = 142;
    unit.height = 32;
    unit.mousePointer = Bytes({0, 0, 0, 0});
    unit.flags = flags;
    return unit;
}

} // namespace

WindowTypeData FullTypeData(int32_t version) {
    WindowTypeData d;
    d.version = version;
    d.border = WindowBorder::ResizableSunken;
    d.keptWord3 = 7;
    d.backgroundColour = 0x00C0FFEE;
    d.maximiseBox = true;
    d.minimiseBox = false;
    d.controlBox = false;
    d.startPosition = StartPosition::Centred;
    d.closeAllowed = false;
    d.soundPlayMode = SoundPlayMode::Once;
    d.enterMovesFocus = true;
    d.escCloses = true;
    d.f1Help = true;
    d.helpContext = 42;
    d.showInTaskbar = false;
    d.dragByClientArea = true;
    d.keptWord17 = -17;
    d.alwaysOnTop = true;
    d.keptWord19 = 19;
    // Only version 6 gets a class name. Other versions keep the default.
    if (version == 6)
        d.windowClassName = "PrivateClass";
    d.backgroundPicture = Bytes({'B', 'M', 1, 2, 3});
    d.icon = Bytes({0, 0, 1, 0});
    d.backgroundSound = Bytes({'R', 'I', 'F', 'F'});
    d.title = Gbk("批量快递查询    鼠标双击呼出更多功能  或 鼠标右键");
    d.helpFile = "tool.hlp";
    return d;
}

WindowTemplate SampleTemplate() {
    TemplateWindow main;
    main.id = kSampleWindowId;
    main.firstText = "first";
    main.secondText = Gbk("第二");

    WindowTypeData mainData;
    mainData.title = Gbk("批量快递查询");
    mainData.startPosition = StartPosition::Centred;
    mainData.escCloses = true;
    main.records.push_back(Unit(kWindowRecordId, WindowRecord(mainData, 774, 457)));
    // Each pair is an event and its handler, so here event 0 goes to handler 3 and event 2 to
    // handler 4.
    main.records.back().unit()->events = {{0, 3}, {2, 4}};

    UnitRecord start = Control(kSampleButtonType, Gbk("按钮1_开始"), 6, 3, kUnitVisible | kUnitTabStop);
    start.events = {{0, 0}};
    start.tag = "start";
    // Opaque type data for a unit type that the runtime does not know.
    start.typeData = Bytes({1, 0, 0, 0, 0x41, 0x42});
    main.records.push_back(Unit(0x16010006, start));

    UnitRecord box = Control(LibraryTypeId(1, 20), Gbk("框1"), 0, 40, kUnitVisible);
    // The container lists the inner unit as a child, and the inner unit names the container as its
    // parent, so the link agrees in both directions.
    box.childIds = {0x16010008};
    main.records.push_back(Unit(0x16010007, box));

    UnitRecord inner = Control(kSampleButtonType, Gbk("按钮2"), 10, 10, kUnitDisabled | kUnitTabStop);
    inner.parentId = 0x16010007;
    // The reader tests read this word back as sharedBindingsId, so it must hold the start button's
    // record id.
    inner.reserved1[0] = 0x16010006; // shares the start button's bindings
    // A seven-byte mouse pointer, unlike the four-byte default, so lengths other than four are
    // exercised.
    inner.mousePointer = Bytes({2, 0, 0, 0, 9, 9, 9});
    main.records.push_back(Unit(0x16010008, inner));

    UnitRecord list = Control(kSampleListType, Gbk("超级列表框1"), 0, 80, kUnitVisible | kUnitTabStop);
    // Event 5 is stored with kNoHandler, which the writer stores as -1 (see the lookup test).
    list.events = {{-3, 1}, {-4, 1}, {5, kNoHandler}};
    list.comment = "report view";
    // 300 bytes, far longer than the other type data, all the same byte value.
    list.typeData = std::vector<std::byte>(300, std::byte{0x5A});
    main.records.push_back(Unit(0x16010003, list));

    UnitRecord dialog = Control(kSampleDialogType, Gbk("通用对话框1"), 688, 304, 0);
    // The dialog keeps flags 0, no events and empty type data.
    main.records.push_back(Unit(0x16011FF1, dialog));

    // Level 0 starts a top-level menu, and the level 1 items after it belong to that menu until
    // the next level 0 item.
    main.records.push_back(MenuItem(0x26011F6B, 0, Gbk("快递"), kMenuItemHidden));
    main.records.push_back(MenuItem(0x26011F6C, 1, Gbk("复制快递单号"), 0, 0, 5));
    main.records.push_back(MenuItem(0x26011F89, 1, Gbk("复制快递信息"), 0, 0, 6));
    main.records.push_back(MenuItem(0x26011F90, 0, "File"));
    // Shortcut 15 is Ctrl+O in the shortcut table, because entries 1 to 26 are Ctrl+A to Ctrl+Z.
    main.records.push_back(MenuItem(0x26011F91, 1, "Open", 0, 15, 7));
    // A caption of "-" makes the item a separator.
    main.records.push_back(MenuItem(0x26011F92, 1, "-"));
    // Shortcut 76 is Del.
    main.records.push_back(MenuItem(0x26011F93, 1, "Wrap", kMenuItemDisabled | kMenuItemChecked, 76));

    TemplateWindow second;
    second.id = 0x52010002;
    second.formatWord = 9;
    second.typeWord = 0x1901000B;
    WindowTypeData secondData;
    // A version 0 type data image, so the bare window covers the oldest layout.
    secondData.version = 0;
    second.records.push_back(Unit(kWindowRecordId, WindowRecord(secondData, 200, 100)));

    WindowTemplate model;
    model.windows.push_back(std::move(main));
    model.windows.push_back(std::move(second));
    return model;
}

WindowTemplate MarkedTemplate() {
    TemplateWindow window;
    window.id = kSampleWindowId;
    // Default type data and empty window texts keep the header positions fixed, which the reader
    // tests' position helpers depend on.
    window.records.push_back(Unit(kWindowRecordId, WindowRecord(WindowTypeData{}, 300, 200)));

    window.records.push_back(MenuItem(kMarkedMenuItemId, 0, "item", 0, 3, 2));
    UnitRecord unit = Control(kSampleButtonType, "unit", 1, 2, kUnitVisible);
    // Each marker sits in the field written just before the count that a test wants to patch, so
    // the count's position is the marker's position plus 4.
    unit.parentId = kMarkBeforeChildCount;
    unit.childIds = {kMarkBeforePointerLength};
    unit.reserved16 = kMarkBeforeEventCount;
    unit.events = {{0, 1}};
    // Two bytes of type data, which the shortened-record test expects to be cut to one.
    unit.typeData = Bytes({7, 7});
    window.records.push_back(Unit(kMarkedUnitId, unit));

    WindowTemplate model;
    model.windows.push_back(std::move(window));
    return model;
}

} // namespace template_fixtures
