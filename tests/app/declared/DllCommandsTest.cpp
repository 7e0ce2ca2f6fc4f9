// The program's DLL-command table binds every declaration to the export it names in
// the platform modules of the program directory.

#include "app/declared/DllCommands.h"
#include "runtime/RuntimeApp.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace app {
namespace {

using DllCommandsTest = app_testing::ProgramFixture;

TEST_F(DllCommandsTest, EveryDeclarationBindsToItsExport) {
    for (int32_t number = 0; number < kDllCommandCount; ++number) {
        void* entry = rt::RuntimeApp::Instance().BindDllCommand(number);
        ASSERT_NE(entry, nullptr) << number;
        Dl_info info{};
        ASSERT_NE(::dladdr(entry, &info), 0) << number;
        ASSERT_NE(info.dli_sname, nullptr) << number;
        EXPECT_EQ(std::string(info.dli_sname), kDllExportNames[number]) << number;
    }
}

} // namespace
} // namespace app
