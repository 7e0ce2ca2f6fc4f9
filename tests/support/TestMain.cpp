// The main of every test executable: tests run headless and under the sanitizers
// with the options they rely on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The leak checker's dynamic-TLS tracking misreads the blocks of modules loaded at
// run time and crashes its tracer at exit; static TLS is still scanned.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:detect_leaks=1:intercept_tls_get_addr=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// The font configuration library keeps caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The programs that tests start (the tool, the stand-in service) are sanitized too and
    // take their options from the environment: the same TLS setting goes to them.
    const char* inherited = std::getenv("ASAN_OPTIONS");
    std::string asan = inherited && *inherited ? std::string(inherited) + ":" : std::string();
    ::setenv("ASAN_OPTIONS", (asan + "intercept_tls_get_addr=0").c_str(), 1);
    // The tests and the programs they start never read or write the user's own settings.
    std::string config = (std::filesystem::temp_directory_path() / "parcel-config-XXXXXX").string();
    if (::mkdtemp(config.data()))
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
    return result;
}
