#pragma once

// Starts the runtime with the program's DLL-command table, so the tool's code binds
// kernel32.dll and wininet.dll by name from the program directory (where the test
// executables run) exactly as the program does. The runtime is reset afterwards.

#include "app/declared/DllCommands.h"
#include "runtime/Gates.h"
#include "runtime/ProgramDescription.h"
#include "runtime/RuntimeApp.h"

#include <gtest/gtest.h>

namespace app_testing {

// The program description of the tool as far as the DLL commands go.
inline rt::ProgramDescription DllProgramDescription() {
    rt::ProgramDescription program;
    program.dllCommandCount = app::kDllCommandCount;
    program.dllLibraryNames = app::kDllLibraryNames;
    program.dllExportNames = app::kDllExportNames;
    return program;
}

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        rt::RuntimeApp::Instance().Reset();
        rt::InitRuntime(program_);
    }
    void TearDown() override { rt::RuntimeApp::Instance().Reset(); }

private:
    rt::ProgramDescription program_ = DllProgramDescription();
};

} // namespace app_testing
