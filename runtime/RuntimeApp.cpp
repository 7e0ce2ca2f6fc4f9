#include "RuntimeApp.h"

#include "OpenFileTable.h"

namespace rt {

RuntimeApp& RuntimeApp::Instance() {
    static RuntimeApp app;
    return app;
}

RuntimeApp::RuntimeApp() : openFiles(std::make_unique<OpenFileTable>()) {}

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
}

} // namespace rt
