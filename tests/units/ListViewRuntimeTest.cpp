// The list view and the drag-and-drop object inside the real window layer: the
// tool's window is loaded from its template, its load handler registers the list's
// window handle with the drag-and-drop object, and a drop of files reaches the
// files handler as one text. Property writes through the gates keep the rows.

#include "ListViewFixtures.h"

#include "runtime/Gates.h"
#include "runtime/RuntimeApp.h"
#include "runtime/template/TemplateWriter.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/QtWindowSystem.h"
#include "runtime/window/WindowCommands.h"
#include "runtime/window/WindowGates.h"
#include "runtime/window/WindowUnit.h"
#include "testbed/WindowRuntime.h"
#include "units/DragDropLibrary.h"
#include "units/ListViewLibrary.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <array>

using namespace units;
using units_test::kDragDropObjectId;
using units_test::kListId;
using units_test::kWindowId;

namespace {

// These values are indexes into kHandlers, and the template binds events to them, so they must
// follow the order of kHandlers.
constexpr int32_t kOnLoaded = 0;
constexpr int32_t kOnFilesDropped = 1;
constexpr int32_t kOnListEvent = 2;

// The handlers are free functions with no context, so they record what they see through
// g_observed. SetUp points it at the fixture's member and TearDown clears it.
struct Observed {
    bool registered = false;
    std::vector<std::string> dropped;
    std::vector<std::vector<uint64_t>> listEvents; // arguments of the list's bound common events
};
Observed* g_observed = nullptr;

// Window event 0: registers the list's window with the drag-and-drop object, as the tool does.
std::optional<int64_t> OnLoaded(std::span<const uint64_t>) {
    rt::Triplet list[] = {call::ListViewRef(kWindowId, kListId)};
    // The list is named by one triplet, and the returned handle is passed as an int. registered
    // holds the result of RegisterWindow, which the drop test asserts.
    int32_t handle = rt::CallCoreCommand(&rt::core::GetUnitWindowHandle, 1, list).asInt();
    g_observed->registered = call::RegisterWindow(call::DragDropObjectRef(kWindowId, kDragDropObjectId), handle);
    return std::nullopt;
}

// FilesDropped: the text argument is passed by address (the handler gets the address of the
// slot that holds the text), and the text lives while the handler runs.
std::optional<int64_t> OnFilesDropped(std::span<const uint64_t> args) {
    // args[0] holds the address of a char* slot, so it is dereferenced once to reach the text. The
    // text is copied into a std::string right away, because it lives only while the handler runs.
    const auto* slot = reinterpret_cast<const char* const*>(static_cast<uintptr_t>(args[0]));
    g_observed->dropped.emplace_back(*slot);
    return std::nullopt;
}

std::optional<int64_t> OnListEvent(std::span<const uint64_t> args) {
    // All arguments are kept, so a test can check both how many arguments an event carried and
    // their values.
    g_observed->listEvents.emplace_back(args.begin(), args.end());
    return std::nullopt;
}

constexpr std::array<rt::EventHandler, 3> kHandlers = {&OnLoaded, &OnFilesDropped, &OnListEvent};

// Three records are built: the window with event 0 bound to kOnLoaded, the drag-and-drop object
// with FilesDropped bound to kOnFilesDropped, and the list with its common events -4 and -7 both
// bound to kOnListEvent.
rt::WindowTemplate ToolWindowWithBindings() {
    rt::TemplateWindow window;
    window.id = kWindowId;
    rt::UnitRecord own;
    own.dataType = rt::kTypeWindow;
    own.left = own.top = 50;
    own.width = 774;
    own.height = 457;
    own.mousePointer.assign(4, std::byte{0});
    own.flags = rt::kUnitVisible;
    own.events = {{0, kOnLoaded}};
    own.typeData = rt::WriteWindowTypeData(rt::WindowTypeData{});
    window.records.push_back({rt::kWindowRecordId, own});
    rt::UnitRecord dropTarget = units_test::StoredToolUnit(kDragDropObjectId);
    dropTarget.events = {{static_cast<int32_t>(DragDropObjectEvent::FilesDropped), kOnFilesDropped}};
    window.records.push_back({kDragDropObjectId, dropTarget});
    rt::UnitRecord list = units_test::StoredToolUnit(kListId);
    list.events = {{-4, kOnListEvent}, {-7, kOnListEvent}};
    window.records.push_back({kListId, list});
    rt::WindowTemplate model;
    model.windows.push_back(std::move(window));
    return model;
}

// SetUp loads the startup window through the runtime, so OnLoaded has already registered the list
// by the time a test body runs.
class ListViewRuntime : public ::testing::Test {
protected:
    void SetUp() override {
        units_test::Application();
        // g_observed must be set before the window loads, because loading raises event 0, which
        // writes through it.
        g_observed = &observed;
        runtime = std::make_unique<testbed::WindowRuntime>();
        bytes = rt::WriteWindowTemplate(ToolWindowWithBindings());
        // program keeps pointers into kHandlers, bytes and libraries. bytes and libraries are
        // members so that they outlive the runtime that reads them.
        program.handlers = kHandlers.data();
        program.handlerCount = static_cast<uint32_t>(kHandlers.size());
        program.templateData = bytes.data();
        program.templateSize = static_cast<uint32_t>(bytes.size());
        program.libraryCount = static_cast<uint32_t>(libraries.size());
        program.libraries = libraries.data();
        rt::InitRuntime(program);
        rt::LoadStartupWindow(kWindowId);
    }

    void TearDown() override {
        // The runtime is released first, while g_observed still points at observed.
        runtime.reset();
        g_observed = nullptr;
    }

    rt::QtWindowSystem& system() { return runtime->system(); }
    // This is the unit's own widget, the one the drag and drop events below are sent to.
    QWidget* listWidget() { return system().FindUnitObject(kWindowId, kListId)->widget(); }

    Observed observed;
    std::unique_ptr<testbed::WindowRuntime> runtime;
    std::vector<std::byte> bytes;
    std::array<const rt::LibraryRecord*, 3> libraries = {&testbed::WindowAndMenuLibrary(), &ListViewLibrary(),
                                                         &DragDropLibrary()};
    rt::ProgramDescription program;
};

} // namespace

TEST_F(ListViewRuntime, FilesDroppedOnTheRegisteredListReachTheHandlerAsOneText) {
    ASSERT_TRUE(observed.registered);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.txt")});
    QPoint at(30, 60);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(listWidget(), &enter);
    // The drop is sent only after the list accepts the drag enter, as happens in a real drag.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(listWidget(), &drop);
    // Two files arrive as a single text with "\r\n" after each path, the last one included. The
    // one-file drop in the next test arrives as the bare path.
    EXPECT_EQ(observed.dropped, (std::vector<std::string>{"/tmp/a.txt\r\n/tmp/b.txt\r\n"}));
}

// The view type is switched through the gate to small icons and back to report. The unit object,
// its rows and its drop registration must all survive the rebuild.
TEST_F(ListViewRuntime, AViewTypeWrittenThroughTheGateKeepsTheRowsAndTheRegistration) {
    rt::Triplet list = call::ListViewRef(kWindowId, kListId);
    for (const char* number : {"A1", "B2", "C3"})
        call::SetCellText(list, call::InsertRow(list), 1, number);
    rt::UnitObject* before = system().FindUnitObject(kWindowId, kListId);
    rt::SetUnitProperty(kWindowId, kListId, static_cast<int32_t>(ListViewProperty::ViewType), -1,
                        static_cast<uint64_t>(ListViewType::SmallIcons));
    rt::SetUnitProperty(kWindowId, kListId, static_cast<int32_t>(ListViewProperty::ViewType), -1,
                        static_cast<uint64_t>(ListViewType::Report));
    EXPECT_EQ(system().FindUnitObject(kWindowId, kListId), before);
    EXPECT_EQ(call::GetRowCount(list), 3);
    EXPECT_EQ(call::GetCellText(list, 2, 1).view(), "C3");
    EXPECT_EQ(rt::GetUnitProperty(kWindowId, kListId, static_cast<int32_t>(ListViewProperty::CurrentSelection), -1),
              0xFFFFFFFFu);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/only.txt")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(listWidget(), &enter);
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(listWidget(), &drop);
    // The drop reaching the handler shows that the list's registration with the drag-and-drop
    // object outlived the view rebuild.
    EXPECT_EQ(observed.dropped, (std::vector<std::string>{"/tmp/only.txt"}));
}

TEST_F(ListViewRuntime, TheListsCommonEventsReachTheirHandlersOnce) {
    rt::Triplet list = call::ListViewRef(kWindowId, kListId);
    call::InsertRow(list, {}, "1");
    auto& unit = static_cast<ListView&>(*system().FindUnitObject(kWindowId, kListId));
    // The flush brings row 0 into the view, so it has a visual rect that can be pressed.
    unit.model().flushUpdates();
    QWidget* top = listWidget()->window();
    QApplication::setActiveWindow(top);
    top->setFocus();
    // Events raised while the window was being activated are discarded, so only the steps below
    // are counted.
    observed.listEvents.clear();

    // Focus into the list's view: -7 once, although the view is a widget inside the unit.
    unit.view()->setFocus();
    ASSERT_EQ(observed.listEvents.size(), 1u);
    // The focus event carries no arguments.
    EXPECT_TRUE(observed.listEvents[0].empty());

    // A right press with Ctrl on a row: -4 with the position and key state 1.
    QWidget* viewport = unit.view()->viewport();
    QPoint at = unit.view()->visualRect(unit.model().index(0, 1)).center();
    QTest::mousePress(viewport, Qt::RightButton, Qt::ControlModifier, at);
    ASSERT_EQ(observed.listEvents.size(), 2u);
    // The record has three arguments with the key state third. The first two are not checked here.
    ASSERT_EQ(observed.listEvents[1].size(), 3u);
    EXPECT_EQ(observed.listEvents[1][2], 1u);
}
