/*
 * Runs a one-window program in process with an Excel application unit and a workbooks unit, for
 * tests. The constructor makes sure a QApplication exists, builds the window template in memory
 * and binds every event to a handler. Each handler logs its call and answers from script, and the
 * constructor then starts the runtime and loads the window. Helpers set and read unit properties
 * through the runtime, passing text as pointers to GBK strings. g_current lets the handlers reach
 * the one live program, and ExportSheet drives both units to fill a sheet and save it.
 */
#include "testbed/ExcelProgram.h"

#include "office/ExcelLibrary.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/Memory.h"
#include "runtime/RuntimeApp.h"
#include "runtime/template/TemplateWriter.h"
#include "runtime/window/WindowGates.h"
#include "runtime/window/WindowLoader.h"
#include "runtime/window/WindowUnit.h"

#include <QApplication>

#include <array>
#include <bit>
#include <cassert>
#include <utility>

namespace testbed {

using namespace office;

namespace {

// Set by the constructor and cleared by the destructor; Current() dereferences it, so handlers
// must only run while a program exists.
ExcelProgram* g_current = nullptr;

// The QApplication is created once, for the first program; argc and argv are static because
// QApplication needs them to stay valid.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "office_units";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own globals may be gone by the time static destructors run.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

template <size_t I> std::optional<int64_t> Handler(std::span<const uint64_t> args) {
    ExcelProgram& p = ExcelProgram::Current();
    p.calls.push_back({static_cast<int32_t>(I), std::vector<uint64_t>(args.begin(), args.end())});
    return p.script[I] ? p.script[I](args) : std::nullopt;
}

// Instantiates Handler for 0 to kEventCount-1, so handler index equals event number.
template <size_t... I> constexpr std::array<rt::EventHandler, sizeof...(I)> Handlers(std::index_sequence<I...>) {
    return {&Handler<I>...};
}
constexpr auto kHandlers = Handlers(std::make_index_sequence<kEventCount>());

rt::TemplateRecord WindowRecord() {
    rt::UnitRecord r;
    r.dataType = rt::kTypeWindow;
    r.width = 400;
    r.height = 300;
    r.mousePointer.assign(4, std::byte{0});
    r.typeData = rt::WriteWindowTypeData(rt::WindowTypeData{});
    return {rt::kWindowRecordId, r};
}

// Unit records are 26x26 and visible, with their names stored as GBK.
rt::TemplateRecord UnitRecord(uint32_t id, uint32_t type, std::string_view nameUtf8,
                              std::vector<rt::EventBinding> events = {}) {
    rt::UnitRecord r;
    r.dataType = type;
    r.name = rt::Utf8ToGbk(nameUtf8);
    r.width = 26;
    r.height = 26;
    r.mousePointer.assign(4, std::byte{0});
    r.flags = rt::kUnitVisible;
    r.events = std::move(events);
    return {id, r};
}

// Only the application unit gets bindings, and each binds event i to handler i.
std::vector<std::byte> Template() {
    std::vector<rt::EventBinding> events;
    for (int32_t i = 0; i < static_cast<int32_t>(kEventCount); ++i)
        events.push_back({i, i});
    rt::TemplateWindow window;
    window.id = kWindow;
    window.records = {WindowRecord(), UnitRecord(kAppUnit, kTypeExcelApp, "Excel程序1", events),
                      UnitRecord(kBooksUnit, kTypeExcelWorkbooks, "Excel工作簿1")};
    rt::WindowTemplate model;
    model.windows.push_back(std::move(window));
    return rt::WriteWindowTemplate(model);
}

void Set(uint32_t unit, int32_t property, uint64_t value) { rt::SetUnitProperty(kWindow, unit, property, -1, value); }
uint64_t Get(uint32_t unit, int32_t property) { return rt::GetUnitProperty(kWindow, unit, property, -1); }
void SetBook(ExcelWorkbooksProperty property, const std::string& gbk) {
    Set(kBooksUnit, static_cast<int32_t>(property), reinterpret_cast<uintptr_t>(gbk.c_str()));
}

} // namespace

// g_current is set before InitRuntime and LoadWindow, because loading raises events that reach the
// handlers. template_ is a member, so the pointer handed to the runtime stays valid.
ExcelProgram::ExcelProgram() {
    EnsureApplication();
    runtime_ = std::make_unique<testbed::WindowRuntime>();
    g_current = this;
    template_ = Template();
    libraries_ = {&WindowAndMenuLibrary(), nullptr, nullptr, nullptr, &ExcelLibrary()};
    program_.handlers = kHandlers.data();
    program_.handlerCount = kEventCount;
    program_.templateData = template_.data();
    program_.templateSize = static_cast<uint32_t>(template_.size());
    program_.libraryCount = static_cast<uint32_t>(libraries_.size());
    program_.libraries = libraries_.data();
    rt::InitRuntime(program_);
    // assert does nothing under NDEBUG, so there a failed load goes unnoticed.
    bool loaded = rt::LoadWindow(kWindow);
    assert(loaded);
    (void)loaded;
}

// The runtime is torn down while g_current is still set, so handlers raised during teardown still
// find the program.
ExcelProgram::~ExcelProgram() {
    runtime_.reset();
    g_current = nullptr;
}

ExcelProgram& ExcelProgram::Current() { return *g_current; }

rt::Triplet ExcelProgram::app() const { return call::ExcelAppRef(kWindow, kAppUnit); }
rt::Triplet ExcelProgram::books() const { return call::ExcelWorkbooksRef(kWindow, kBooksUnit); }

ExcelApp* ExcelProgram::appUnit() {
    return dynamic_cast<ExcelApp*>(runtime_->system().FindUnitObject(kWindow, kAppUnit));
}
ExcelWorkbooks* ExcelProgram::booksUnit() {
    return dynamic_cast<ExcelWorkbooks*>(runtime_->system().FindUnitObject(kWindow, kBooksUnit));
}

void ExcelProgram::destroyWindow() { rt::DestroyWindow(kWindow); }

std::vector<int32_t> ExcelProgram::events() const {
    std::vector<int32_t> raised;
    for (const HandlerCall& c : calls)
        raised.push_back(c.event);
    return raised;
}

void ExcelProgram::setText(uint32_t unit, int32_t property, std::string_view utf8) {
    std::string gbk = rt::Utf8ToGbk(utf8);
    Set(unit, property, reinterpret_cast<uintptr_t>(gbk.c_str()));
}

std::string ExcelProgram::text(uint32_t unit, int32_t property) {
    rt::Text block = rt::Text::Adopt(reinterpret_cast<char*>(static_cast<uintptr_t>(Get(unit, property))));
    return rt::GbkToUtf8(block.view());
}

// A negative value goes through uint32_t, so -1 becomes 0xFFFFFFFF with the upper bits zero.
void ExcelProgram::setInteger(uint32_t unit, int32_t property, int32_t value) {
    Set(unit, property, static_cast<uint32_t>(value));
}
int32_t ExcelProgram::integer(uint32_t unit, int32_t property) { return static_cast<int32_t>(Get(unit, property)); }
void ExcelProgram::setNumber(uint32_t unit, int32_t property, double value) {
    Set(unit, property, std::bit_cast<uint64_t>(value));
}
double ExcelProgram::number(uint32_t unit, int32_t property) { return std::bit_cast<double>(Get(unit, property)); }
void ExcelProgram::setFlag(uint32_t unit, int32_t property, bool value) { Set(unit, property, value ? 1 : 0); }
bool ExcelProgram::flag(uint32_t unit, int32_t property) { return Get(unit, property) != 0; }

// Each row must hold at least as many cells as there are titles. Column j gets letter 96+j, so j=1
// is "a". On every row pass the header cell ("a1") is rewritten, and the data goes to row i+1, so
// row 1 column 2 is "b2". With no rows, no headers are written. The save error is read before the
// workbook is released.
std::string ExportSheet(ExcelProgram& program, const std::vector<std::string>& titlesGbk,
                        const std::vector<std::vector<std::string>>& rowsGbk, const std::string& fileNameGbk) {
    using P = ExcelWorkbooksProperty;
    const rt::Triplet app = program.app();
    const rt::Triplet books = program.books();
    const std::string textFormat = "@";
    call::CreateApplication(app);
    call::NewWorkbook(books, app);
    Set(kBooksUnit, static_cast<int32_t>(P::SheetIndex), 1);
    for (size_t i = 1; i <= rowsGbk.size(); ++i) {
        call::AutoFitColumns(books);
        for (size_t j = 1; j <= titlesGbk.size(); ++j) {
            const std::string letter(1, static_cast<char>(96 + j));
            const std::string header = letter + "1";
            SetBook(P::RangeStart, header);
            SetBook(P::RangeEnd, header);
            SetBook(P::NumberFormat, textFormat);
            SetBook(P::CellValue, titlesGbk[j - 1]);
            call::AutoFitColumns(books);
            const std::string cell = letter + std::to_string(i + 1);
            SetBook(P::RangeStart, cell);
            SetBook(P::RangeEnd, cell);
            SetBook(P::NumberFormat, textFormat);
            SetBook(P::CellValue, rowsGbk[i - 1][j - 1]);
            call::AutoFitColumns(books);
        }
    }
    call::SaveSheetAs(books, fileNameGbk.c_str());
    std::string outcome = LastSaveError(books);
    call::ReleaseWorkbook(books);
    call::CloseWorkbooks(books);
    call::QuitApplication(app);
    return outcome;
}

} // namespace testbed
