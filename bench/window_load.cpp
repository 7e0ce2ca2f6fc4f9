// Loading a window of 200 units and closing it, per load (target: under 50 ms),
// and, as a side figure, the cost of a property write carried from a worker to the
// main thread next to the same write made on the main thread.

#include "BenchBasics.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/MainThreadCalls.h"
#include "runtime/PropertyTable.h"
#include "runtime/RuntimeApp.h"
#include "runtime/template/TemplateWriter.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/QtWindowSystem.h"
#include "runtime/window/WindowGates.h"
#include "runtime/window/WindowLoader.h"
#include "runtime/window/WindowUnit.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The one window written into the template; each round loads and destroys it by this id.
constexpr uint32_t kWindowId = 0x52010001;
constexpr int kUnits = 200;
constexpr int kRounds = 25;
// The number of title writes per round for each side; the printed figures are per write.
constexpr int kCarriedCalls = 20000;

// A push button unit with a caption, the commonest kind of unit in a window.
class ButtonUnit : public rt::UnitObject {
public:
    // The unit's type data is read as the caption in GBK and converted to UTF-8 for Qt. The
    // button's position and size come from the unit record.
    explicit ButtonUnit(const rt::UnitCreateInfo& info) : UnitObject(info, new QPushButton(info.parent)) {
        auto* button = static_cast<QPushButton*>(widget());
        button->setText(QString::fromStdString(rt::GbkToUtf8(
            std::string_view(reinterpret_cast<const char*>(info.typeData.data()), info.typeData.size()))));
        button->setGeometry(info.left, info.top, info.width, info.height);
    }
};

rt::UnitObject* CreateButton(const rt::UnitCreateInfo& info) { return new ButtonUnit(info); }

// The button's only operation is creation, through CreateButton.
const rt::OperationEntry kButtonOperations[] = {{rt::op::kCreate, rt::AsOperation(rt::op::Create(&CreateButton))}};
const auto kButtonProperties = rt::PropertyDescriptors();

// Three types in the order window, button and menu. Only the button entry is filled in here: its
// flags, its empty property table and its interface entry.
std::array<rt::DataTypeDescriptor, 3> CoreTypes() {
    std::array<rt::DataTypeDescriptor, 3> types{};
    types[0] = rt::kWindowDescriptor;
    types[1].name = "button";
    types[1].flags = rt::typeflag::kWindowUnit | rt::typeflag::kPushButton;
    types[1].propertyCount = static_cast<int32_t>(kButtonProperties.size());
    types[1].properties = kButtonProperties.data();
    types[1].interfaceEntry = &rt::InterfaceEntryOf<kButtonOperations>;
    types[2] = rt::kMenuDescriptor;
    return types;
}

// One window record plus 200 buttons in a grid of 10 columns, each 90×30 on a 95×35 pitch. For
// unit 23, left is 5 + 3×95 = 290 and top is 5 + 2×35 = 75. The last row ends at 700, within the
// height of 800. Captions are GBK "按钮" followed by i + 1.
std::vector<std::byte> Template() {
    rt::WindowTypeData data;
    data.title = rt::Gbk("二百个按钮");
    rt::UnitRecord window;
    window.dataType = rt::kTypeWindow;
    window.width = 1000;
    window.height = 800;
    window.flags = rt::kUnitVisible;
    window.mousePointer.assign(4, std::byte{0});
    window.typeData = rt::WriteWindowTypeData(data);
    rt::TemplateWindow w;
    w.id = kWindowId;
    w.records.push_back({rt::kWindowRecordId, window});
    for (int i = 0; i < kUnits; ++i) {
        rt::UnitRecord unit;
        unit.dataType = rt::LibraryTypeId(1, 2);
        unit.left = 5 + (i % 10) * 95;
        unit.top = 5 + (i / 10) * 35;
        unit.width = 90;
        unit.height = 30;
        unit.flags = rt::kUnitVisible | rt::kUnitTabStop;
        unit.mousePointer.assign(4, std::byte{0});
        std::string caption = rt::Gbk("按钮") + std::to_string(i + 1);
        unit.typeData.assign(reinterpret_cast<const std::byte*>(caption.data()),
                             reinterpret_cast<const std::byte*>(caption.data()) + caption.size());
        // Unit record ids run consecutively from 0x16010001.
        w.records.push_back({0x16010001u + static_cast<uint32_t>(i), unit});
    }
    rt::WindowTemplate model;
    model.windows.push_back(std::move(w));
    return rt::WriteWindowTemplate(model);
}

using bench::Median;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    rt::QtWindowSystem system;

    const auto types = CoreTypes();
    const rt::LibraryRecord core = rt::MakeLibraryRecord(rt::kLibraryInfo[0], types.data(), nullptr, nullptr);
    const rt::LibraryRecord* libraries[] = {&core};
    const std::vector<std::byte> bytes = Template();
    rt::ProgramDescription program;
    // `program` points into `bytes` and `libraries`, so both must stay alive while the runtime
    // uses them.
    program.templateData = bytes.data();
    program.templateSize = static_cast<uint32_t>(bytes.size());
    program.libraryCount = 1;
    program.libraries = libraries;
    rt::InitRuntime(program);

    // Load and close: one warm-up, then the measured rounds.
    std::vector<double> loads;
    // Round 0 is a warm-up and is left out by the `round > 0` check, so there are 26 loads and 25
    // are measured.
    for (int round = 0; round <= kRounds; ++round) {
        auto start = Clock::now();
        if (!rt::LoadWindow(kWindowId)) {
            std::fprintf(stderr, "the window did not load\n");
            return 1;
        }
        // Runs the events posted during the load, so their cost is part of the measured time.
        QCoreApplication::processEvents();
        rt::DestroyWindow(kWindowId);
        // The collection is inside the timed span, so the cost of closing counts toward each load.
        system.CollectGarbage();
        if (round > 0)
            loads.push_back(Millis(Clock::now() - start));
    }

    // A title write made on the main thread, and the same write carried from a worker.
    rt::LoadWindow(kWindowId);
    // The text is created once and only its pointer is passed on each call, so it must outlive
    // every write, the worker's included.
    rt::Text title = rt::Text::Copy(rt::Gbk("查询中"));
    auto write = [&] {
        rt::SetUnitProperty(kWindowId, rt::kWindowRecordId, rt::window_property::kTitle, -1,
                            reinterpret_cast<uintptr_t>(title.get()));
    };
    std::vector<double> direct, carried;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        for (int i = 0; i < kCarriedCalls; ++i)
            write();
        // Milliseconds × 1000 / calls gives microseconds per write: 100 ms over 20000 writes is 5
        // us.
        direct.push_back(Millis(Clock::now() - start) * 1000.0 / kCarriedCalls);

        std::atomic<bool> done{false};
        Clock::duration elapsed{};
        // The worker's writes are carried to the main thread, so the main thread must be serving
        // calls (below) or the worker cannot progress.
        std::thread worker([&] {
            auto begin = Clock::now();
            for (int i = 0; i < kCarriedCalls; ++i)
                write();
            elapsed = Clock::now() - begin;
            // `done` is set before waking the waiters, so the woken wait sees it as true and
            // stops.
            done = true;
            rt::MainCalls().WakeWaiters();
        });
        // Serves the carried calls until `done` is set, for at most one minute.
        rt::WaitServingCalls([&] { return done.load(); }, std::chrono::minutes(1));
        // `elapsed` is read only after the join, once the worker has finished writing it.
        worker.join();
        carried.push_back(Millis(elapsed) * 1000.0 / kCarriedCalls);
    }
    rt::DestroyWindow(kWindowId);
    system.CollectGarbage();

    std::printf("title write on the main thread: %.2f us\n", Median(direct));
    std::printf("title write carried from a worker: %.2f us\n", Median(carried));
    std::printf("window_load: %.2f ms (target 50)\n", Median(loads));
    rt::RunShutdown(0);
    return 0;
}
