// Cost of calling a bound DLL command against calling the same export through a
// plain function pointer. Once bound, a DLL command should cost one table read on
// top of the indirect call, so the two should be close.

#include "BenchBasics.h"

#include "runtime/DynamicLibrary.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using GetLastErrorFn = uint32_t (*)();

constexpr int kCalls = 20'000'000;
constexpr int kRounds = 9;

template <class Body> double Seconds(Body body) {
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using bench::Median;

} // namespace

int main() {
    const char* libraries[] = {"kernel32.dll"};
    const char* exports[] = {"GetLastError"};
    rt::ProgramDescription program;
    program.dllCommandCount = 1;
    program.dllLibraryNames = libraries;
    program.dllExportNames = exports;
    rt::InitRuntime(program);
    rt::RuntimeApp::Instance().programDirectory = rt::Utf8ToGbk(PARCEL_PROGRAM_DIR);

    rt::LoadResult kernel32 = rt::LoadModuleFromDirectory(PARCEL_PROGRAM_DIR, "kernel32.dll");
    auto direct = reinterpret_cast<GetLastErrorFn>(rt::FindSymbol(kernel32.module, "GetLastError"));
    if (!direct) {
        std::fprintf(stderr, "kernel32.dll not found in %s: %s\n", PARCEL_PROGRAM_DIR, kernel32.error.c_str());
        return 1;
    }
    GetLastErrorFn volatile directPointer = direct;
    (void)rt::CallDllCommand<GetLastErrorFn>(0)(); // bind once, outside the measurement

    std::vector<double> bound, plain;
    uint64_t sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        bound.push_back(Seconds([&] {
            for (int i = 0; i < kCalls; ++i)
                sink += rt::CallDllCommand<GetLastErrorFn>(0)();
        }));
        plain.push_back(Seconds([&] {
            for (int i = 0; i < kCalls; ++i)
                sink += directPointer();
        }));
    }
    double boundNs = Median(bound) / kCalls * 1e9;
    double plainNs = Median(plain) / kCalls * 1e9;
    std::printf("bound DLL command: %.2f ns per call\n", boundNs);
    std::printf("plain function pointer: %.2f ns per call (sink %llu)\n", plainNs,
                static_cast<unsigned long long>(sink));
    std::printf("dll_call: ratio %.2f (target 2.0)\n", boundNs / plainNs);
    rt::RunShutdown(0);
    rt::UnloadModule(kernel32.module);
    return 0;
}
