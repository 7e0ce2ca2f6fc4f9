#pragma once

// The kernel32 stand-in's exports, bound once for the tests that use them.

#include "PlatformModule.h"
#include "platform/kernel32/Kernel32.h"

namespace platform_testing {

struct Kernel32Api {
    PlatformModule module{"kernel32.dll"};
    decltype(&::CreateThread) CreateThread = module.Get<decltype(&::CreateThread)>("CreateThread");
    decltype(&::GetExitCodeThread) GetExitCodeThread = module.Get<decltype(&::GetExitCodeThread)>("GetExitCodeThread");
    decltype(&::TerminateThread) TerminateThread = module.Get<decltype(&::TerminateThread)>("TerminateThread");
    decltype(&::CloseHandle) CloseHandle = module.Get<decltype(&::CloseHandle)>("CloseHandle");
    decltype(&::ThreadTerminationRequested) ThreadTerminationRequested =
        module.Get<decltype(&::ThreadTerminationRequested)>("ThreadTerminationRequested");
    decltype(&::MultiByteToWideChar) MultiByteToWideChar =
        module.Get<decltype(&::MultiByteToWideChar)>("MultiByteToWideChar");
    decltype(&::WideCharToMultiByte) WideCharToMultiByte =
        module.Get<decltype(&::WideCharToMultiByte)>("WideCharToMultiByte");
    decltype(&::GetLastError) GetLastError = module.Get<decltype(&::GetLastError)>("GetLastError");
    decltype(&::SetLastError) SetLastError = module.Get<decltype(&::SetLastError)>("SetLastError");

    // Loaded once per test program; the module stays mapped while its threads run anyway.
    static const Kernel32Api& Instance() {
        static const Kernel32Api api;
        return api;
    }
};

} // namespace platform_testing
