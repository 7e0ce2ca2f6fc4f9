#pragma once

// Shared by the web benchmarks: the runtime started with the program's DLL table and
// the platform modules found in the program directory.

#include "BenchBasics.h"

#include "app/declared/DllCommands.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"

namespace bench {

// The program description as far as the DLL commands go.
inline rt::ProgramDescription DllProgram() {
    rt::ProgramDescription program;
    program.dllCommandCount = app::kDllCommandCount;
    program.dllLibraryNames = app::kDllLibraryNames;
    program.dllExportNames = app::kDllExportNames;
    return program;
}

// Starts the runtime with `program` (which must outlive it) so DLL commands bind the
// modules of `programDirectory`; the benchmarks live in a directory of their own.
inline void StartRuntime(const rt::ProgramDescription& program, const char* programDirectory) {
    rt::InitRuntime(program);
    rt::RuntimeApp::Instance().programDirectory = rt::Utf8ToGbk(programDirectory);
}

} // namespace bench
