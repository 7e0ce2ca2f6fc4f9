#include "Gates.h"
#include "Gbk.h"
#include "MainThreadCalls.h"
#include "OpenFileTable.h"
#include "RuntimeApp.h"
#include "WindowSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace rt {
namespace {

std::string ProgramPath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

void CopyDllTables(RuntimeApp& app, const ProgramDescription& program) {
    size_t n = program.dllCommandCount;
    app.dll.libraryNames.assign(program.dllLibraryNames, program.dllLibraryNames + n);
    app.dll.exportNames.assign(program.dllExportNames, program.dllExportNames + n);
    app.dll.modules = std::vector<std::atomic<void*>>(n);
    app.dll.entries = std::vector<std::atomic<void*>>(n);
}

} // namespace

// Start-up, in order: 1. OLE; 2. the program directory and file name; 3. the hidden
// owner window; 4. the main thread; 5. the constant block's bounds; 6. the DLL-command
// tables; 7. the libraries, in table order; 8. the window template.
void InitRuntime(const ProgramDescription& program) {
    auto& app = RuntimeApp::Instance();
    app.program = &program;

    // 1. OLE: nothing to start on this platform beyond the flag that keeps it to once.
    app.oleInitialised = true;

    // 2. Program directory and file name; the directory becomes the current one.
    std::string path = ProgramPath();
    auto slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!directory.empty())
        (void)::chdir(directory.c_str());
    app.programDirectory = PathFromSystem(directory);
    app.programDirectorySlash = app.programDirectory + "/";
    app.programFileName = PathFromSystem(file);

    // 3. Hidden owner window.
    if (app.windowSystem)
        app.windowSystem->CreateHiddenOwner();

    // 4. Main thread.
    app.mainThread = std::this_thread::get_id();
    app.mainThreadRecorded = true;

    // 5. Constant block bounds.
    if (program.constantBlockSize != 0) {
        app.constantStart = program.constantBlock;
        app.constantEnd = program.constantBlock + program.constantBlockSize;
    }

    // 6. DLL-command tables.
    CopyDllTables(app, program);

    // 7. Libraries, in table order.
    for (uint32_t i = 0; i < program.libraryCount; ++i) {
        const LibraryRecord* record = program.libraries[i];
        if (record && record->notify)
            record->notify(kNotifyStart, reinterpret_cast<intptr_t>(&RuntimeNotify), 0);
    }
    app.libraries.assign(program.libraries, program.libraries + program.libraryCount);
    app.libraryStates.assign(program.libraryCount, 0);

    // 8. Window template.
    if (app.windowSystem && program.templateData)
        app.windowSystem->LoadTemplate(std::span(program.templateData, program.templateSize));
}

void RegisterExitRoutine(ExitRoutine routine) {
    auto& routines = RuntimeApp::Instance().exitRoutines;
    if (routine && std::find(routines.begin(), routines.end(), routine) == routines.end())
        routines.push_back(routine);
}

// Shutdown, in order: 1. from a worker, carry it to the main thread; 2. mark the runtime
// exiting and release the windows; 3. the exit routines; 4. the libraries; 5. the DLL
// modules and open files; 6. the program's paths and constants, and the hidden owner
// window; 7. OLE.
void RunShutdown(int32_t code) {
    auto& app = RuntimeApp::Instance();

    // 1. From a worker, the whole shutdown runs on the main thread.
    ++app.eventSuspension;
    if (app.mainThreadRecorded && std::this_thread::get_id() != app.mainThread) {
        if (app.exiting || !app.windowSystem || !app.windowSystem->ForwardShutdown(code) || !app.exiting) {
            std::fflush(nullptr);
            std::_Exit(code);
        }
        return;
    }

    // 2. Exiting: no call reaches the main thread any more, and the windows go.
    app.exiting = true;
    app.mainCalls->Close(); // a worker's call now would address windows that are going away
    if (app.windowSystem)
        app.windowSystem->ReleaseWindows();

    // 3. Exit routines in registration order, each with its position.
    std::vector<ExitRoutine> routines;
    routines.swap(app.exitRoutines);
    for (size_t i = 0; i < routines.size(); ++i)
        routines[i](static_cast<int32_t>(i));

    // 4. Libraries.
    for (size_t i = 0; i < app.libraries.size(); ++i) {
        const LibraryRecord* record = app.libraries[i];
        if (record && record->notify)
            record->notify(kNotifyShutdown, app.libraryStates[i], 0);
    }
    app.libraries.clear();
    app.libraryStates.clear();

    // 5. DLL modules.
    app.ReleaseDllModules();
    app.openFiles->CloseAll();

    // 6. The program's paths and constants, and the hidden owner window.
    app.programDirectory.clear();
    app.programDirectorySlash.clear();
    app.programFileName.clear();
    app.constantStart = app.constantEnd = nullptr;
    if (app.windowSystem)
        app.windowSystem->DestroyHiddenOwner();

    // 7. OLE.
    app.oleInitialised = false;
}

void ExitProgram(int32_t code) {
    RunShutdown(code);
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace rt
