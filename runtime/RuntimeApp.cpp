/*
 * Holds the single runtime state object as a function-local static. Its constructor builds the
 * open-file table and the main-thread call queue, and Reset returns every field to its constructed
 * state.
 */
#include "RuntimeApp.h"

#include "MainThreadCalls.h"
#include "OpenFileTable.h"

namespace rt {

RuntimeApp& RuntimeApp::Instance() {
    // Built on the first call, so every caller shares one object for the life of the process.
    static RuntimeApp app;
    return app;
}

RuntimeApp::RuntimeApp()
    : openFiles(std::make_unique<OpenFileTable>()), mainCalls(std::make_unique<MainThreadCalls>()) {}

RuntimeApp::~RuntimeApp() = default;

void RuntimeApp::Reset() {
    ReleaseDllModules();
    openFiles->CloseAll();
    program = nullptr;
    windowSystem = nullptr;
    programDirectory.clear();
    programDirectorySlash.clear();
    programFileName.clear();
    mainThread = {};
    mainThreadRecorded = false;
    constantStart = constantEnd = nullptr;
    libraries.clear();
    libraryStates.clear();
    exitRoutines.clear();
    eventSuspension = 0;
    errorHook = nullptr;
    errorHookRunning = false;
    exiting = false;
    oleInitialised = false;
    programStarted = false;
    // The wake routine is dropped and the call queue reopened, because shutdown closes it and a
    // later program in the same process must be able to queue calls again.
    mainCalls->SetWakeRoutine(nullptr);
    mainCalls->Reopen();
}

} // namespace rt
