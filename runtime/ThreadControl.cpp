/*
 * Connects lazily to a module exporting a thread-termination query and a handle closer. It loads
 * the module from the program directory first, then by the loader's own search. Both public calls
 * connect on first need; the function pointers published in the runtime's thread-control link let
 * later calls skip loading.
 */
#include "ThreadControl.h"

#include "DynamicLibrary.h"
#include "Gbk.h"
#include "RuntimeApp.h"

#include <cstdint>
#include <string>

namespace rt {
namespace {

// kernel32's export: BOOL ThreadTerminationRequested(void).
using TerminationQuery = int32_t (*)();

constexpr const char* kThreadModule = "kernel32.dll";
constexpr const char* kQueryExport = "ThreadTerminationRequested";
constexpr const char* kCloseExport = "CloseHandle";

// kernel32's export: BOOL CloseHandle(HANDLE).
using HandleCloser = int32_t (*)(void*);

// Loads the module and publishes the query; null when either is missing (tried again next time).
TerminationQuery Connect(ThreadControlLink& link, const std::string& programDirectory) {
    LoadResult loaded;
    // An empty program directory skips the directory attempt.
    if (!programDirectory.empty())
        loaded = LoadModuleFromDirectory(programDirectory, kThreadModule);
    if (!loaded.module)
        loaded = LoadModule(kThreadModule);
    void* query = FindSymbol(loaded.module, kQueryExport);
    void* closer = FindSymbol(loaded.module, kCloseExport);
    // Both exports are required. If either is missing, the module is unloaded and nothing is
    // published, so the next call tries again.
    if (!query || !closer) {
        UnloadModule(loaded.module);
        return nullptr;
    }
    void* unpublished = nullptr;
    if (!link.module.compare_exchange_strong(unpublished, loaded.module, std::memory_order_acq_rel))
        UnloadModule(loaded.module); // another thread connected first and holds the reference
    link.closeHandle.store(closer, std::memory_order_release);
    link.query.store(query, std::memory_order_release);
    return reinterpret_cast<TerminationQuery>(query);
}

} // namespace

bool ThreadTerminationRequested() {
    auto& app = RuntimeApp::Instance();
    auto query = reinterpret_cast<TerminationQuery>(app.threadControl.query.load(std::memory_order_acquire));
    if (!query)
        query = Connect(app.threadControl, PathToSystem(app.programDirectory));
    // Returns false when no connection could be made; otherwise any non-zero answer counts as a
    // request.
    return query && query() != 0;
}

bool CloseThreadHandle(void* handle) {
    auto& app = RuntimeApp::Instance();
    // Tests the query pointer because Connect publishes the closer at the same time.
    if (!app.threadControl.query.load(std::memory_order_acquire))
        Connect(app.threadControl, PathToSystem(app.programDirectory));
    auto closer = reinterpret_cast<HandleCloser>(app.threadControl.closeHandle.load(std::memory_order_acquire));
    return closer && closer(handle) != 0;
}

} // namespace rt
