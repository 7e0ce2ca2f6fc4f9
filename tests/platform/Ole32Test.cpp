// COM and OLE initialisation of the ole32 stand-in: counted per thread.

#include "platform/ole32/Ole32.h"
#include "PlatformModule.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform_testing {
namespace {

struct Ole32Api {
    PlatformModule module{"ole32.dll"};
    decltype(&::CoInitialize) CoInitialize = module.Get<decltype(&::CoInitialize)>("CoInitialize");
    decltype(&::CoUninitialize) CoUninitialize = module.Get<decltype(&::CoUninitialize)>("CoUninitialize");
    decltype(&::OleInitialize) OleInitialize = module.Get<decltype(&::OleInitialize)>("OleInitialize");
    decltype(&::OleUninitialize) OleUninitialize = module.Get<decltype(&::OleUninitialize)>("OleUninitialize");
};

TEST(Ole32, CoInitializeCountsPerThread) {
    Ole32Api ole;
    EXPECT_EQ(ole.CoInitialize(nullptr), win::S_OK);
    // A second initialisation on the same thread succeeds with S_FALSE and raises that thread's
    // count to 2.
    EXPECT_EQ(ole.CoInitialize(nullptr), win::S_FALSE);
    HRESULT onOtherThread = -1;
    // A new thread starts at a count of zero, so its first call gives S_OK. It balances that call
    // before joining.
    std::thread([&] {
        onOtherThread = ole.CoInitialize(nullptr);
        ole.CoUninitialize();
    }).join();
    EXPECT_EQ(onOtherThread, win::S_OK) << "initialisation leaked across threads";

    // This brings the count from 2 to 1, so the next call gives S_FALSE and raises it back to 2.
    // The two calls after that reach zero.
    ole.CoUninitialize();
    EXPECT_EQ(ole.CoInitialize(nullptr), win::S_FALSE) << "one uninitialisation undid two initialisations";
    ole.CoUninitialize();
    ole.CoUninitialize();
    // Unbalanced extra uninitialisations do not drive the count below zero.
    ole.CoUninitialize();
    EXPECT_EQ(ole.CoInitialize(nullptr), win::S_OK);
    ole.CoUninitialize();

    int reserved = 0;
    // A non-null reserved pointer is refused with E_INVALIDARG and leaves the count at zero.
    EXPECT_EQ(ole.CoInitialize(&reserved), win::E_INVALIDARG);
    EXPECT_EQ(ole.CoInitialize(nullptr), win::S_OK) << "a refused call was counted";
    ole.CoUninitialize();
}

TEST(Ole32, OleInitializeInitialisesComToo) {
    Ole32Api ole;
    EXPECT_EQ(ole.OleInitialize(nullptr), win::S_OK);
    // OleInitialize also raised the COM count, so CoInitialize only gives S_FALSE here.
    EXPECT_EQ(ole.CoInitialize(nullptr), win::S_FALSE);
    ole.CoUninitialize();
    ole.OleUninitialize();
    EXPECT_EQ(ole.CoInitialize(nullptr), win::S_OK) << "OleUninitialize left COM initialised";
    // The reverse also holds: after CoInitialize, OleInitialize gives S_FALSE. The two calls that
    // follow undo both.
    EXPECT_EQ(ole.OleInitialize(nullptr), win::S_FALSE);
    ole.OleUninitialize();
    ole.CoUninitialize();
}

} // namespace
} // namespace platform_testing
