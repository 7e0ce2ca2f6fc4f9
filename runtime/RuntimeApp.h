#pragma once

// RuntimeApp: the one runtime state object. All runtime state lives here.

#include "LibraryRecord.h"
#include "ProgramDescription.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace rt {

class WindowSystem;
class OpenFileTable;
class MainThreadCalls;

using ExitRoutine = void (*)(int32_t position);
// Answers non-zero when it has handled the error (the box is then not shown).
using RuntimeErrorHook = int32_t (*)(int32_t code, const char* messageGbk);

// The DLL-command tables, indexed by DLL command number.
struct DllTables {
    std::vector<const char*> libraryNames;
    std::vector<const char*> exportNames;
    std::vector<std::atomic<void*>> modules;
    std::vector<std::atomic<void*>> entries;
};

// The runtime's own link to the thread module's termination flag (ThreadControl.h),
// made on first use and released with the DLL modules.
struct ThreadControlLink {
    std::atomic<void*> module{nullptr};
    std::atomic<void*> query{nullptr};
};

class RuntimeApp {
public:
    static RuntimeApp& Instance();

    RuntimeApp(const RuntimeApp&) = delete;
    RuntimeApp& operator=(const RuntimeApp&) = delete;

    // The DLL command's bound entry; binds on first use. Failure is a runtime error.
    void* BindDllCommand(int32_t number);
    // Releases every module loaded for DLL commands (and the thread-control link) and empties the tables.
    void ReleaseDllModules();

    // Brings the object back to its freshly constructed state (tests run many programs in one process).
    void Reset();

    const ProgramDescription* program = nullptr;
    WindowSystem* windowSystem = nullptr;

    std::string programDirectory;      // without trailing separator
    std::string programDirectorySlash; // with trailing separator
    std::string programFileName;
    std::thread::id mainThread;
    bool mainThreadRecorded = false;

    const std::byte* constantStart = nullptr;
    const std::byte* constantEnd = nullptr;

    std::vector<const LibraryRecord*> libraries;
    std::vector<int32_t> libraryStates;

    DllTables dll;
    ThreadControlLink threadControl;
    std::vector<ExitRoutine> exitRoutines;
    std::unique_ptr<OpenFileTable> openFiles;
    std::unique_ptr<MainThreadCalls> mainCalls; // calls carried from workers to the main thread

    std::atomic<int32_t> eventSuspension{0};
    RuntimeErrorHook errorHook = nullptr;
    std::atomic<bool> errorHookRunning{false};
    std::atomic<bool> exiting{false};
    bool oleInitialised = false;
    std::atomic<bool> programStarted{false};

private:
    RuntimeApp();
    ~RuntimeApp();
};

} // namespace rt
