#pragma once

// The whole tool in the test process: the program's own description (window
// template, libraries, handlers, DLL table), the window loaded on the offscreen
// platform, and the stand-in tracking service on a free loopback port.

#include "support/TrackingSim.h"

#include "runtime/Value.h"
#include "testbed/WindowRuntime.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app_testing {

class ToolFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
    // The runtime and the window, as a program start makes them and its end releases them.
    void SetUpWindow();
    void TearDownWindow();

    // Pumps the event loop (and carried calls) until done() or the deadline.
    static bool Pump(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(20));

    // Writes bytes to a file in a temporary folder; answers its UTF-8 path.
    std::string WriteFile(const std::string& name, const std::string& bytes);
    // Drops a file on the list as the drop target does (its FilesDropped handler).
    void Drop(const std::string& pathUtf8);
    void ClickButton(uint32_t unitId);
    // Runs a batch over the loaded numbers and waits for its end.
    void RunBatch();
    // Waits until every worker has returned, stopped ones included, then serves what they
    // left queued for the main thread; false when a worker outlived the deadline.
    static bool SettleWorkers();
    // The settings later batches use; each test starts one number at a time with no ceiling.
    static void UseLimits(int32_t parallel, int32_t ratePerSecond = 0, int32_t retries = 2);

    std::string CaptionUtf8();
    std::string CellUtf8(int32_t row, int32_t column);
    int32_t RowCount();
    bool StartDisabled();
    // The window's top-level widget, or null once it is gone.
    QWidget* Window();
    bool WindowLoaded();

    static std::unique_ptr<testing_support::TrackingSim> sim_;
    std::unique_ptr<testbed::WindowRuntime> runtime_;
    std::string folder_;
};

// What the stand-in answers for a number: the company code and the trace cell.
std::string SimCompany(const std::string& number);
std::string SimTraceCell(const std::string& number);

// The bytes of a file, empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

} // namespace app_testing
