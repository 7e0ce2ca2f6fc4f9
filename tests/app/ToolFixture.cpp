/*
 * Implements ToolFixture. Once per suite, it starts a TrackingSim and points PARCEL_SERVICE and
 * PARCELQ_NOW at it. For each test, it reuses one QApplication, builds a fresh window runtime,
 * loads the startup window, sets one-at-a-time limits and makes a temporary folder; teardown
 * undoes these in reverse. Helpers drive the window as a user would (drops, clicks, batches) and
 * read it back in UTF-8. Pump interleaves Qt events with calls queued for the main thread, so
 * worker results land. The file also computes what the simulator answers for a number.
 */
#include "ToolFixture.h"

#include "app/Program.h"
#include "app/batch/BatchQuery.h"
#include "app/query/QuerySettings.h"
#include "app/rows/CurrentList.h"
#include "app/view/MainWindowIds.h"
#include "app/window/WindowEvents.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/MainThreadCalls.h"
#include "runtime/window/LoadedWindow.h"
#include "runtime/window/UnitType.h"
#include "runtime/window/WindowGates.h"
#include "units/ListViewLibrary.h"

#include <QAbstractButton>
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace app_testing {
namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    // Only one QApplication may exist per process, so it is made on first use and never deleted;
    // argc and argv are static because QApplication keeps referring to them.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

} // namespace

std::unique_ptr<testing_support::TrackingSim> ToolFixture::sim_;

void ToolFixture::SetUpTestSuite() {
    sim_ = std::make_unique<testing_support::TrackingSim>();
    // An ASSERT here ends only SetUpTestSuite; the variables are set only once the simulator runs,
    // overwriting any existing values.
    ASSERT_TRUE(sim_->running()) << sim_->error();
    ::setenv("PARCEL_SERVICE", sim_->address().c_str(), 1);
    ::setenv("PARCELQ_NOW", testing_support::kStandInNow, 1);
}

void ToolFixture::TearDownTestSuite() {
    sim_.reset();
    ::unsetenv("PARCEL_SERVICE");
    ::unsetenv("PARCELQ_NOW");
}

void ToolFixture::SetUp() {
    Application();
    SetUpWindow();
    // One number at a time, no rate ceiling (0) and the default 2 retries.
    UseLimits(1);

    char pattern[] = "/tmp/parcelq-test-XXXXXX";
    // mkdtemp replaces the Xs in place, so pattern then holds the created folder's path.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
}

void ToolFixture::SetUpWindow() {
    runtime_ = std::make_unique<testbed::WindowRuntime>();
    // The runtime is initialised from the program's description before the numbers are set up and
    // the startup window is loaded.
    rt::InitRuntime(app::DescriptionBlock());
    app::InitialiseNumbers();
    rt::LoadStartupWindow(app::ids::kWindow);
}

void ToolFixture::TearDownWindow() {
    // A batch still running is stopped the way closing the window stops it.
    app::OnWindowDestroyed({});
    // Workers must have returned before the runtime is destroyed; a failed wait is reported, but
    // the reset still happens.
    EXPECT_TRUE(app::WaitForWorkers(std::chrono::seconds(10)));
    runtime_.reset();
}

void ToolFixture::TearDown() {
    TearDownWindow();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::filesystem::remove_all(folder_, ec);
}

void ToolFixture::UseLimits(int32_t parallel, int32_t ratePerSecond, int32_t retries) {
    ASSERT_TRUE(app::StoreLimits({parallel, ratePerSecond, retries}));
}

bool ToolFixture::Pump(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    // done() is checked before the deadline, so a condition already true returns true without
    // pumping; each turn runs Qt events, then main-thread calls, then yields.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        rt::MainCalls().ServePending();
        std::this_thread::yield();
    }
    return true;
}

std::string ToolFixture::WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void ToolFixture::Drop(const std::string& pathUtf8) {
    std::string gbk = rt::PathFromSystem(pathUtf8);
    // As the drop target raises it: the address of the variable that holds the text.
    const char* text = gbk.c_str();
    // The handler gets a pointer to a pointer: arg holds the address of text, which points at the
    // GBK bytes; both stay alive until OnFilesDropped returns.
    uint64_t arg = reinterpret_cast<uintptr_t>(&text);
    app::OnFilesDropped(std::span(&arg, 1));
}

void ToolFixture::ClickButton(uint32_t unitId) {
    rt::UnitObject* unit = rt::FindUnit(app::ids::kWindow, unitId);
    ASSERT_NE(unit, nullptr);
    auto* button = qobject_cast<QAbstractButton*>(unit->widget());
    ASSERT_NE(button, nullptr);
    button->click();
}

void ToolFixture::RunBatch() {
    ClickButton(app::ids::kStartButton);
    // The start button begins the batch; Pump then waits up to 20 seconds for it to stop running.
    ASSERT_TRUE(Pump([] { return !app::BatchRunning(); })) << "the batch did not end";
}

bool ToolFixture::SettleWorkers() {
    bool returned = app::WaitForWorkers(std::chrono::seconds(10));
    // Workers can leave calls queued for the main thread, so those are served after they return.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    rt::MainCalls().ServePending();
    return returned;
}

std::string ToolFixture::CaptionUtf8() {
    // The title property comes back as an integer that holds a pointer to GBK text, which is
    // wrapped as rt::Text before conversion.
    rt::Text caption = rt::Text::Adopt(reinterpret_cast<char*>(static_cast<uintptr_t>(
        rt::GetUnitProperty(app::ids::kWindow, app::ids::kWindowRecord, app::ids::kPropertyTitle, -1))));
    return rt::GbkToUtf8(caption.view());
}

std::string ToolFixture::CellUtf8(int32_t row, int32_t column) {
    return rt::GbkToUtf8(units::call::GetCellText(app::ids::ListRef(), row, column).view());
}

int32_t ToolFixture::RowCount() { return units::call::GetRowCount(app::ids::ListRef()); }

bool ToolFixture::StartDisabled() {
    return rt::GetUnitProperty(app::ids::kWindow, app::ids::kStartButton, app::ids::kPropertyDisabled, -1) != 0;
}

QWidget* ToolFixture::Window() {
    rt::LoadedWindow* live = runtime_->system().windows().loaded(app::ids::kWindow);
    // This is null once the window has been unloaded, for example after Esc.
    return live ? live->topLevel() : nullptr;
}

bool ToolFixture::WindowLoaded() { return runtime_->system().windows().loaded(app::ids::kWindow) != nullptr; }

// The stand-in's contract: CODE is "sim" + (sum of the number's bytes mod 5); the first
// trace entry's time is "2026-12-01 08:" + two digits of (sum mod 60) + ":00" and its
// context "【CODE】" + the newest entry of the trace the number's first letter picks: G out
// for delivery, T in transit, L picked up, R returned, any other letter
// "快件已签收，签收人：本人 " + the number.
namespace {
int ByteSum(const std::string& number) {
    int sum = 0;
    // Bytes are summed as unsigned values, so UTF-8 bytes count as 128 to 255; for "A1", the sum
    // is 65 + 49 = 114.
    for (unsigned char c : number)
        sum += c;
    return sum;
}
} // namespace

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// For "A1", 114 mod 5 gives "sim4".
std::string SimCompany(const std::string& number) { return "sim" + std::to_string(ByteSum(number) % 5); }

std::string SimTraceCell(const std::string& number) {
    char minute[12];
    // For "A1", 114 mod 60 gives "54"; %02d pads 0 to 9 with a leading zero.
    std::snprintf(minute, sizeof minute, "%02d", ByteSum(number) % 60);
    std::string newest = "快件已签收，签收人：本人 " + number;
    // An empty number switches on '\0', so it keeps the default signed text; the first letter
    // picks the newest entry.
    switch (number.empty() ? '\0' : number.front()) {
    case 'G':
        newest = "快件已到达【西湖营业部】，派件员【王师傅】正在派件";
        break;
    case 'T':
        newest = "快件离开【杭州转运中心】，已发往【上海转运中心】";
        break;
    case 'L':
        newest = "快件已揽收";
        break;
    case 'R':
        newest = "收件人拒收，快件已退回，签收人：寄件人";
        break;
    }
    // The result is the time, two spaces, the company code in 【】 and the newest entry.
    return std::string("2026-12-01 08:") + minute + ":00" + "  " + "【" + SimCompany(number) + "】" + newest;
}

} // namespace app_testing
