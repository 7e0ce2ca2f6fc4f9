#pragma once

// Shared by the web benchmarks: the runtime started with the program's DLL table and
// the platform modules found in the program directory, one core for everything, and
// medians of rounds.

#include "runtime/DllCommands.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

// Client and server on one core: on these machines two cores make loopback exchanges
// several times slower and far noisier. Threads and processes started later inherit it.
inline bool PinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    return ::sched_setaffinity(0, sizeof set, &set) == 0;
}

// The program description as far as the DLL commands go.
inline rt::ProgramDescription DllProgram() {
    rt::ProgramDescription program;
    program.dllCommandCount = rt::kDllCommandCount;
    program.dllLibraryNames = rt::kDllLibraryNames;
    program.dllExportNames = rt::kDllExportNames;
    return program;
}

// Starts the runtime with `program` (which must outlive it) so DLL commands bind the
// modules of `programDirectory`; the benchmarks live in a directory of their own.
inline void StartRuntime(const rt::ProgramDescription& program, const char* programDirectory) {
    rt::InitRuntime(program);
    rt::RuntimeApp::Instance().programDirectory = rt::Utf8ToGbk(programDirectory);
}

template <class F> double SecondsOf(F&& body) {
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace bench
