#pragma once

// A small program holding one spreadsheet program unit and one workbook unit,
// for the spreadsheet units' tests and the export benchmark: a QApplication (offscreen),
// the window system, the core library (window and menu), the spreadsheet
// library at its index 4, a handler table, and a window template written with
// the template writer whose window is loaded on construction.
//
// Handler i is bound to event i of the program unit; each call is logged with
// its argument slots and runs script[i] when it is set.
//
// Properties are read and written through the gates, as the tool does; texts
// given and answered here are UTF-8 and are converted at the gate.

#include "office/ExcelApp.h"
#include "office/ExcelWorkbooks.h"
#include "runtime/ProgramDescription.h"
#include "runtime/Value.h"
#include "testbed/WindowRuntime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testbed {

using office::ExcelApp;
using office::ExcelWorkbooks;
using office::ExcelWorkbooksProperty;

constexpr uint32_t kWindow = 0x52010001;
constexpr uint32_t kAppUnit = 0x16010001;
constexpr uint32_t kBooksUnit = 0x16010002;
constexpr size_t kEventCount = 9;

using Script = std::function<std::optional<int64_t>(std::span<const uint64_t>)>;

struct HandlerCall {
    int32_t event;
    std::vector<uint64_t> args;
};

class ExcelProgram {
public:
    ExcelProgram();
    ~ExcelProgram();
    ExcelProgram(const ExcelProgram&) = delete;
    ExcelProgram& operator=(const ExcelProgram&) = delete;

    rt::Triplet app() const;
    rt::Triplet books() const;
    // The live unit objects (null once the window is gone).
    ExcelApp* appUnit();
    ExcelWorkbooks* booksUnit();

    // Destroys the window and with it the units (freed when garbage is collected).
    void destroyWindow();

    // --- Properties through the gates ---------------------------------------------------
    void setText(uint32_t unit, int32_t property, std::string_view utf8);
    std::string text(uint32_t unit, int32_t property);
    void setInteger(uint32_t unit, int32_t property, int32_t value);
    int32_t integer(uint32_t unit, int32_t property);
    void setNumber(uint32_t unit, int32_t property, double value);
    double number(uint32_t unit, int32_t property);
    void setFlag(uint32_t unit, int32_t property, bool value);
    bool flag(uint32_t unit, int32_t property);

    // Shorthands for the workbook unit's properties.
    void setBook(ExcelWorkbooksProperty p, std::string_view utf8) {
        setText(kBooksUnit, static_cast<int32_t>(p), utf8);
    }
    std::string bookText(ExcelWorkbooksProperty p) { return text(kBooksUnit, static_cast<int32_t>(p)); }

    std::array<Script, kEventCount> script;
    std::vector<HandlerCall> calls;
    std::vector<int32_t> events() const;

    static ExcelProgram& Current();

private:
    std::unique_ptr<testbed::WindowRuntime> runtime_;
    std::vector<std::byte> template_;
    rt::ProgramDescription program_;
    std::array<const rt::LibraryRecord*, 5> libraries_{};
};

// Writes a sheet as the tool's export does, through the units' properties and
// commands: a new application and workbook, sheet 1, then per list row i the
// auto-fit of the last range and, per column j, the header cell (letter + "1")
// and the data cell (letter + (i + 1)), each as RangeStart, RangeEnd,
// NumberFormat "@", CellValue and AutoFitColumns; the save under `fileNameGbk`,
// ReleaseWorkbook, CloseWorkbooks and QuitApplication. Texts are GBK, as the
// list hands them out. Answers LastSaveError.
std::string ExportSheet(ExcelProgram& program, const std::vector<std::string>& titlesGbk,
                        const std::vector<std::vector<std::string>>& rowsGbk, const std::string& fileNameGbk);

} // namespace testbed
