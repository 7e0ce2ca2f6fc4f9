/*
 * Builds the serialized template of the single main window. Small helpers turn geometry, GBK
 * captions and Handler values into unit and menu-item records. BuildMainWindowTemplate lists the
 * records in the order the window uses them, and AddFilterChoices splices the 筛选 submenu in after
 * its parent item. The template writer then turns the model into bytes. Record order matters: Tab
 * visits units in that order, and each handler offset must match the position of its handler in
 * HandlerTable.
 */
#include "MainWindowTemplate.h"

#include "Handlers.h"
#include "app/query/UrlEscape.h"
#include "app/view/MainWindowIds.h"
#include "app/view/WindowLayout.h"
#include "app/watch/StatusFilter.h"

#include "office/ExcelLibrary.h"
#include "runtime/EventNumbers.h"
#include "runtime/Gbk.h"
#include "runtime/template/LogicalFont.h"
#include "runtime/template/ShortcutKeys.h"
#include "runtime/template/TemplateWriter.h"
#include "units/ButtonData.h"
#include "units/CoreLibrary.h"
#include "units/DragDropLibrary.h"
#include "units/DragDropObjectData.h"
#include "units/HyperLinkerData.h"
#include "units/ListViewLibrary.h"
#include "units/ListViewProperties.h"
#include "units/ListViewRecords.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string_view>

namespace app {
namespace {

using rt::EventBinding;
using rt::MenuItemRecord;
using rt::TemplateRecord;
using rt::UnitRecord;

// Position and size of a unit, in the units the template writer stores.
struct Geometry {
    int32_t left, top, width, height;
};

// Every unit gets a GBK name and a four-byte all-zero mouse pointer field. The event bindings are
// copied from the list, and the type-specific block is moved in.
UnitRecord Unit(uint32_t type, const char* name, Geometry g, uint32_t flags, std::vector<std::byte> typeData = {},
                std::initializer_list<EventBinding> events = {}) {
    UnitRecord unit;
    unit.dataType = type;
    unit.name = rt::Gbk(name);
    unit.left = g.left;
    unit.top = g.top;
    unit.width = g.width;
    unit.height = g.height;
    unit.mousePointer.assign(4, std::byte{0});
    unit.flags = flags;
    unit.events = events;
    unit.typeData = std::move(typeData);
    return unit;
}

// The offset is the Handler's index, so it names the right function only while the kHandlers order
// follows the Handler enum.
EventBinding Bind(int32_t event, Handler handler) { return {event, HandlerOffset(handler)}; }

// The drag-drop event number, as the int32 that EventBinding takes.
constexpr int32_t kFilesDropped = static_cast<int32_t>(units::DragDropObjectEvent::FilesDropped);

TemplateRecord Record(uint32_t id, UnitRecord unit) { return {id, std::move(unit)}; }

// The number of a shortcut key in the fixed table, by its name.
constexpr int32_t Shortcut(std::string_view name) {
    for (size_t i = 0; i < rt::kShortcutKeys.size(); ++i)
        if (rt::kShortcutKeys[i].name == name)
            return static_cast<int32_t>(i);
    return 0;
}

// Level is the nesting depth as used here: the hidden 快递 item is 0, its items are 1, and the
// filter choices are 2, placed right after 筛选. Text fields are converted to GBK.
TemplateRecord MenuItem(uint32_t id, const char* name, int32_t level, uint32_t flags, const char* caption,
                        int32_t handlerOffset, int32_t shortcut = 0) {
    MenuItemRecord item;
    item.shortcut = shortcut;
    item.name = rt::Gbk(name);
    item.level = level;
    item.flags = flags;
    item.caption = rt::Gbk(caption);
    item.handlerOffset = handlerOffset;
    return {id, std::move(item)};
}

// A button block that carries only its GBK caption; every other button property keeps the
// ButtonData defaults.
std::vector<std::byte> ButtonBlock(const char* caption) {
    units::ButtonData data;
    data.caption = rt::Gbk(caption);
    return units::WriteButtonData(data);
}

// Fixed border with no maximise box, centred at start, and Esc closes. The title comes from
// WindowTitle, so the template and any other caller of WindowTitle show the same text.
std::vector<std::byte> WindowBlock() {
    rt::WindowTypeData data;
    data.border = rt::WindowBorder::Fixed;
    data.backgroundColour = rt::kButtonFaceColour;
    data.maximiseBox = false;
    data.minimiseBox = true;
    data.controlBox = true;
    data.startPosition = rt::StartPosition::Centred;
    data.closeAllowed = true;
    data.enterMovesFocus = false;
    data.escCloses = true;
    data.f1Help = false;
    data.showInTaskbar = true;
    data.dragByClientArea = false;
    data.alwaysOnTop = false;
    data.title = WindowTitle();
    return rt::WriteWindowTypeData(data);
}

// A report-style list with one selection and no initial selection (-1). The column widths
// 40+120+490+114 add up to 764, which fits the list's width of 768.
std::vector<std::byte> ListBlock() {
    units::ListViewProperties list;
    list.border = 1;
    list.viewType = static_cast<int32_t>(units::ListViewType::Report);
    list.fullRowSelect = true;
    list.gridLines = true;
    list.singleSelection = true;
    list.headerClickable = true;
    list.currentSelection = -1;
    auto column = [](const char* title, int32_t width) {
        units::ListColumn c;
        c.width = width;
        c.title = rt::Gbk(title);
        return c;
    };
    // Column order must match the column indices the rest of the program uses, such as
    // ids::Column::Trace for the fill column.
    list.columns = units::WriteColumns(
        {column("编号", 40), column("单号", 120), column("地点和跟踪进度", 490), column("快递公司", 114)});
    return units::WriteListViewBlock(list);
}

// The help address is built in UTF-8 and converted to GBK only when it is stored in the block.
std::vector<std::byte> HyperLinkBlock(const std::string& programDirectoryUtf8) {
    units::HyperLinkerData link;
    link.caption = rt::Gbk("使用说明");
    link.kind = units::HyperLinkerData::Web;
    link.linkAddress = rt::Utf8ToGbk(HelpAddress(programDirectoryUtf8));
    link.linkColor = 0x000000;
    link.visitedColor = 0xC080FF;
    link.hoverColor = 0xFFA8FF;
    link.backColor = rt::kButtonFaceColour;
    link.border = 0;
    rt::LogicalFont font;
    font.height = -16;
    font.weight = 400;
    font.charSet = 134;
    font.setFace(rt::Gbk("黑体"));
    link.font = font.bytes();
    return units::WriteHyperLinkerData(link);
}

// The drop object accepts files only; no other drop kinds are enabled.
std::vector<std::byte> DropBlock() {
    units::DropAcceptance accept;
    accept.files = true;
    return units::WriteDragDropObjectBlock(accept);
}

} // namespace

std::string WindowTitle() { return rt::Gbk("批量快递查询    鼠标双击呼出更多功能  或 鼠标右键"); }

std::string HelpAddress(const std::string& programDirectoryUtf8) {
    // Each name in the path is escaped, so a folder holding "#", "%", "?" or
    // non-ASCII names the same file once the address is parsed.
    std::string address = "file://";
    std::string_view rest = programDirectoryUtf8;
    for (;;) {
        // On the last piece find returns npos, and substr(0, npos) takes the whole remainder, so
        // that piece is escaped before the loop ends.
        size_t slash = rest.find('/');
        address += EscapeUrlValue(rest.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        address += '/';
        rest.remove_prefix(slash + 1);
    }
    return address + "/help.html";
}

namespace {

// The items under 筛选, one per choice, right after it; their captions get the counts when
// the popup opens.
void AddFilterChoices(std::vector<TemplateRecord>& records) {
    // When 筛选 is absent the choices are appended at the end instead.
    auto filter =
        std::find_if(records.begin(), records.end(), [](const TemplateRecord& r) { return r.id == ids::kMenuFilter; });
    std::vector<TemplateRecord> items;
    std::span<const FilterChoice> choices = FilterChoices();
    // Captions are built with all counts at zero; PrepareTriageMenu replaces them with real counts
    // each time the popup opens.
    const StatusCounts none{};
    for (size_t i = 0; i < choices.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        const std::string caption = FilterCaption(choices[i], none);
        // The record name drops everything from the last space on, so the count is not part of it.
        // A caption without a space gives rfind npos, and the whole caption is kept.
        const std::string name = "筛选_" + caption.substr(0, caption.rfind(' '));
        // Ids run consecutively from kMenuFilterFirst, each choice i is bound to
        // FilterHandlerOffset(i), and only choice 0 starts checked, which matches TriageState's
        // initial filter of 0.
        items.push_back(MenuItem(ids::kMenuFilterFirst + static_cast<uint32_t>(index), name.c_str(), 2,
                                 index == 0 ? rt::kMenuItemChecked : 0, caption.c_str(), FilterHandlerOffset(index)));
    }
    // Inserted after 筛选 so that the level-2 items sit beneath it.
    records.insert(filter == records.end() ? filter : filter + 1, std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
}

} // namespace

std::vector<std::byte> BuildMainWindowTemplate(const std::string& programDirectoryUtf8) {
    constexpr uint32_t kVisible = rt::kUnitVisible;
    constexpr uint32_t kVisibleTab = rt::kUnitVisible | rt::kUnitTabStop;
    constexpr int32_t kNone = rt::kNoHandler;

    rt::TemplateWindow window;
    window.id = ids::kWindow;
    // The list must contain the 筛选 item for AddFilterChoices to place the submenu under it.
    window.records = {
        Record(ids::kWindowRecord, Unit(rt::kTypeWindow, "", {50, 50, 774, 457}, kVisible, WindowBlock(),
                                        {Bind(rt::window_event::kLoaded, Handler::RegisterDropTarget),
                                         Bind(rt::window_event::kDestroyed, Handler::WindowDestroyed),
                                         Bind(rt::window_event::kSizeChanged, Handler::WindowSized)})),
        Record(ids::kCommonDialog, Unit(units::kTypeCommonDialog, "通用对话框1", {688, 304, 26, 26}, kVisible)),
        Record(ids::kExcelApp, Unit(office::kTypeExcelApp, "Excel程序1", {728, 264, 26, 26}, kVisible)),
        Record(ids::kExcelWorkbooks, Unit(office::kTypeExcelWorkbooks, "Excel工作簿1", {640, 264, 26, 26}, kVisible)),
        MenuItem(ids::kMenuParcel, "快递", 0, rt::kMenuItemHidden, "快递", kNone),
        MenuItem(ids::kMenuCopyNumber, "复制快递单号", 1, 0, "复制快递单号", HandlerOffset(Handler::CopyNumber)),
        MenuItem(ids::kMenuCopyTrace, "复制快递信息", 1, 0, "复制快递信息", HandlerOffset(Handler::CopyTrace)),
        MenuItem(ids::kMenuCopyCompany, "复制快递公司", 1, 0, "复制快递公司", HandlerOffset(Handler::CopyCompany)),
        MenuItem(ids::kMenuCopyNumberTrace, "复制单号和信息", 1, 0, "复制单号 和 信息",
                 HandlerOffset(Handler::CopyNumberAndTrace)),
        MenuItem(ids::kMenuCopyAll, "复制单号信息和公司", 1, 0, "复制单号 信息 和 公司",
                 HandlerOffset(Handler::CopyAll)),
        MenuItem(ids::kMenuShowTrace, "查看完整轨迹", 1, 0, "查看完整轨迹…", HandlerOffset(Handler::ShowTrace)),
        MenuItem(ids::kMenuNumbersInSeparator, "分隔线_单号", 1, 0, "-", kNone),
        MenuItem(ids::kMenuPasteNumbers, "粘贴单号", 1, 0, "粘贴单号", HandlerOffset(Handler::PasteNumbers),
                 Shortcut("Ctrl+V")),
        MenuItem(ids::kMenuOpenNumberFiles, "打开单号文件", 1, 0, "打开单号文件…",
                 HandlerOffset(Handler::OpenNumberFiles), Shortcut("Ctrl+O")),
        MenuItem(ids::kMenuRestoreLast, "恢复上次的单号", 1, 0, "恢复上次的单号", HandlerOffset(Handler::RestoreLast)),
        MenuItem(ids::kMenuTriageSeparator, "分隔条_处理", 1, 0, "-", kNone),
        MenuItem(ids::kMenuRequeryFailed, "重新查询失败的单号", 1, 0, "重新查询失败的单号",
                 HandlerOffset(Handler::RequeryFailed)),
        MenuItem(ids::kMenuResume, "继续未完成的查询", 1, 0, "继续未完成的查询", HandlerOffset(Handler::Resume)),
        MenuItem(ids::kMenuFilter, "筛选", 1, 0, "筛选", kNone),
        MenuItem(ids::kMenuSettingsSeparator, "设置分隔条", 1, 0, "-", kNone),
        MenuItem(ids::kMenuSettings, "设置", 1, 0, "设置…", HandlerOffset(Handler::Settings)),
        Record(ids::kHyperLink,
               Unit(units::kTypeHyperLinker, "超级链接框1", {621, 11, 135, 15}, kVisible,
                    HyperLinkBlock(programDirectoryUtf8), {Bind(units::kLinkNotOpenedEvent, Handler::HelpNotOpened)})),
        Record(ids::kDragDropObject, Unit(units::kTypeDragDropObject, "拖放对象1", {688, 256, 26, 26}, kVisible,
                                          DropBlock(), {Bind(kFilesDropped, Handler::FilesDropped)})),
        // The buttons in reading order, left to right, then the list: Tab visits units in
        // record order.
        Record(ids::kStartButton, Unit(units::kTypeButton, "按钮1_开始", {6, 3, 142, 32}, kVisibleTab,
                                       ButtonBlock("开始查询"), {Bind(units::kButtonClickedEvent, Handler::Start)})),
        Record(ids::kStopButton, Unit(units::kTypeButton, "按钮1_停止", {158, 3, 142, 32}, kVisibleTab,
                                      ButtonBlock("停止查询"), {Bind(units::kButtonClickedEvent, Handler::Stop)})),
        Record(ids::kExportExcelButton,
               Unit(units::kTypeButton, "按钮1_导出EX", {311, 3, 142, 32}, kVisibleTab,
                    ButtonBlock("导出查询记录（excel）"), {Bind(units::kButtonClickedEvent, Handler::ExportExcel)})),
        Record(ids::kExportTextButton,
               Unit(units::kTypeButton, "按钮1_导出txt", {464, 3, 142, 32}, kVisibleTab,
                    ButtonBlock("导出查询记录（txt）"), {Bind(units::kButtonClickedEvent, Handler::ExportText)})),
        Record(ids::kList, Unit(units::kTypeListView, "超级列表框1", {0, kListTop, 768, 384}, kVisibleTab, ListBlock(),
                                {Bind(rt::common_event::kLeftDoubleClick, Handler::ShowMenu),
                                 Bind(rt::common_event::kRightDown, Handler::ShowMenu),
                                 Bind(rt::common_event::kKeyDown, Handler::ListKeys)})),
    };
    // Runs after the full record list is built, because it searches that list for 筛选.
    AddFilterChoices(window.records);

    rt::WindowTemplate model;
    model.windows.push_back(std::move(window));
    return rt::WriteWindowTemplate(model);
}

} // namespace app
