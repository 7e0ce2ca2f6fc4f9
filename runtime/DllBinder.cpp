// Binding of DLL commands: each command is bound by library and export name on
// its first call and keeps its entry address until shutdown.
//
// No lock is taken. Two threads binding one command at once both load and look
// up; the first to publish its module handle keeps it and the other releases its
// extra load reference, so shutdown's one release per bound command balances.

#include "DynamicLibrary.h"
#include "Gates.h"
#include "Gbk.h"
#include "RuntimeApp.h"

#include <array>
#include <optional>
#include <string>

namespace rt {
namespace {

// Searched in this order when a declaration names no library.
constexpr std::array<const char*, 6> kSystemLibraries = {"Kernel32.dll", "Gdi32.dll", "User32.dll",
                                                         "Advapi32.dll", "Mpr.dll",   "Shell32.dll"};

// What to look up in a module: an export name, or an ordinal for a "#n" name.
struct ExportKey {
    const char* name = nullptr;
    std::optional<unsigned> ordinal;
};

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The decimal value after "#": leading blanks and one sign skipped, then the leading
// digits (0 when there are none), cut to its low 16 bits. Arithmetic modulo 2^16 gives
// those bits for any length of number.
unsigned OrdinalValue(const char* text) {
    while (IsSpace(*text))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    unsigned value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = (value * 10 + static_cast<unsigned>(*text - '0')) & 0xFFFF;
    return negative ? (0x10000 - value) & 0xFFFF : value;
}

ExportKey KeyOf(const char* exportName) {
    if (exportName[0] == '#')
        return {exportName, OrdinalValue(exportName + 1)};
    return {exportName, std::nullopt};
}

void* Lookup(void* module, const ExportKey& key) {
    return key.ordinal ? FindSymbolByOrdinal(module, *key.ordinal) : FindSymbol(module, key.name);
}

// A name holding a directory separator (or, as on Windows, a drive colon) is a path.
bool IsPathForm(const std::string& library) {
    return library.find('/') != std::string::npos || library.find(':') != std::string::npos;
}

// A path is loaded from exactly that place and never searched for.
void* LoadFromPath(const std::string& path) {
    return LoadModule(path.find('/') == std::string::npos ? "./" + path : path).module;
}

// A bare name: the program directory first, then the system loader's own search.
void* LoadByName(const std::string& programDirectory, const std::string& library) {
    if (!programDirectory.empty()) {
        if (void* module = LoadModuleFromDirectory(programDirectory, library).module)
            return module;
    }
    return LoadModule(library).module;
}

[[noreturn]] void ReportMissingExport(const char* library, const char* exportName) {
    if (library[0] == '\0')
        ShowRuntimeError(Gbk("无法找到指定DLL库文件中的输出命令“") + exportName + Gbk("”"), 0);
    ShowRuntimeError(Gbk("无法找到指定DLL库文件“") + library + Gbk("”中的输出命令“") + exportName + Gbk("”"), 0);
}

} // namespace

void* RuntimeApp::BindDllCommand(int32_t number) {
    // A number outside the tables has no declaration to bind; nothing is stored for it.
    if (number < 0 || static_cast<size_t>(number) >= dll.entries.size())
        ReportMissingExport("", "");
    auto i = static_cast<size_t>(number);

    // Bound already: one table read.
    if (void* entry = dll.entries[i].load(std::memory_order_acquire))
        return entry;

    // The declared names; the export is a name or an ordinal.
    const char* exportName = dll.exportNames[i] ? dll.exportNames[i] : "";
    const char* libraryName = dll.libraryNames[i] ? dll.libraryNames[i] : "";
    ExportKey key = KeyOf(exportName);
    std::string directory = PathToSystem(programDirectory);
    std::string library = PathToSystem(libraryName);

    void* module = nullptr;
    void* address = nullptr;
    if (library.empty()) {
        // No library declared: the system libraries, keeping the first that has the export.
        for (const char* systemLibrary : kSystemLibraries) {
            module = LoadByName(directory, systemLibrary);
            if (!module)
                continue;
            address = Lookup(module, key);
            if (address)
                break;
            UnloadModule(module);
            module = nullptr;
        }
    } else {
        // A library declared by path or by name.
        module = IsPathForm(library) ? LoadFromPath(library) : LoadByName(directory, library);
        if (module)
            address = Lookup(module, key);
    }

    // Found: publish the entry once.
    if (address) {
        void* unpublished = nullptr;
        if (!dll.modules[i].compare_exchange_strong(unpublished, module, std::memory_order_acq_rel))
            UnloadModule(module); // bound meanwhile by another thread, which holds the reference
        dll.entries[i].store(address, std::memory_order_release);
        return address;
    }

    // Not found: a runtime error.
    UnloadModule(module);
    ReportMissingExport(libraryName, exportName);
}

void RuntimeApp::ReleaseDllModules() {
    for (auto& module : dll.modules)
        UnloadModule(module.exchange(nullptr));
    dll.libraryNames.clear();
    dll.exportNames.clear();
    dll.modules.clear();
    dll.entries.clear();

    threadControl.query.store(nullptr, std::memory_order_release);
    threadControl.closeHandle.store(nullptr, std::memory_order_release);
    UnloadModule(threadControl.module.exchange(nullptr));
}

} // namespace rt
