#pragma once

// A stand-in module loaded from the program directory, with typed look-ups of its
// exports by name. The exports' declarations come from the module's own header,
// so a mismatch between header and test is a compile error.

#include "runtime/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace platform_testing {

class PlatformModule {
public:
    explicit PlatformModule(const std::string& name) {
        rt::LoadResult loaded = rt::LoadModuleFromDirectory(PARCEL_PROGRAM_DIR, name);
        module_ = loaded.module;
        error_ = loaded.error;
    }
    ~PlatformModule() { rt::UnloadModule(module_); }
    PlatformModule(const PlatformModule&) = delete;
    PlatformModule& operator=(const PlatformModule&) = delete;

    bool loaded() const { return module_ != nullptr; }
    const std::string& error() const { return error_; }

    // The export `name`, typed like the declaration `Fn` (use decltype(&Function)).
    template <class Fn> Fn Get(const char* name) const {
        void* address = rt::FindSymbol(module_, name);
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<Fn>(address);
    }

private:
    void* module_ = nullptr;
    std::string error_;
};

} // namespace platform_testing
