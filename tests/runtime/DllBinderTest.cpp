// Binding of DLL commands: search order, ordinals, the cache, release and the two
// failure messages. The fixture modules (DllFixtures.cmake) answer FixtureId()
// with a number that tells which copy was bound.

#include "runtime/DynamicLibrary.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace rt {
namespace {

using testing_support::RunInChild;

// Root of the fixture modules, given by the build. The program-directory shadow.dll answers 1, the
// search-directory copy answers 2, elsewhere.dll (found only by the system search) answers 3, and
// the system-list libraries in kSystemDir answer 10 (kernel32.dll) and 30 (user32.dll), as the
// cases below expect.
const std::string kFixtures = DLL_FIXTURES;
const std::string kProgramDir = kFixtures + "/program";
const std::string kSearchDir = kFixtures + "/search";
const std::string kSystemDir = kFixtures + "/system";

using FixtureFn = int (*)();

// Whether the module at `path` is loaded, without loading it.
bool IsLoaded(const std::string& path) {
    // RTLD_NOLOAD returns a handle only for a module already in the process, and it adds a
    // reference when it does. The dlclose below therefore leaves the count as it was, and the
    // probe never loads anything itself.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module)
        ::dlclose(module);
    return module != nullptr;
}

// One DLL-command declaration as the program carries it. The library is empty (search the system
// list), a bare name or a path (only that file). The export is a name or a "#n" ordinal.
struct Declaration {
    std::string library; // UTF-8; stored as GBK like the program's own texts
    std::string exportName;
};

// Starts the runtime with a DLL-command table of `declarations` and the given program directory.
class DllProgram {
public:
    // The GBK strings live in deques because push_back on a deque never moves existing elements.
    // The c_str pointers collected in libraryNames_ and exportNames_ therefore stay valid as more
    // declarations are added. Those pointer arrays are what program_ hands to the runtime, so this
    // object must outlive every call it makes.
    DllProgram(const std::vector<Declaration>& declarations, const std::string& programDirectory) {
        for (const auto& declaration : declarations) {
            libraries_.push_back(Utf8ToGbk(declaration.library));
            exports_.push_back(Utf8ToGbk(declaration.exportName));
            libraryNames_.push_back(libraries_.back().c_str());
            exportNames_.push_back(exports_.back().c_str());
        }
        program_.dllCommandCount = static_cast<uint32_t>(declarations.size());
        program_.dllLibraryNames = libraryNames_.data();
        program_.dllExportNames = exportNames_.data();
        // Reset first so that cached bindings and modules from an earlier test cannot answer this
        // one. The program directory is set after InitRuntime; binding happens only on a command's
        // first call, so the directory is in place by then.
        RuntimeApp::Instance().Reset();
        InitRuntime(program_);
        RuntimeApp::Instance().programDirectory = Utf8ToGbk(programDirectory);
    }
    // The destructor body runs before the members are destroyed, so the runtime drops its view of
    // the name tables while they still exist.
    ~DllProgram() { RuntimeApp::Instance().Reset(); }

    // Binds command `number` on first use, then calls it as a no-argument function that returns
    // the fixture's id.
    int CallFixture(int32_t number) { return CallDllCommand<FixtureFn>(number)(); }

private:
    std::deque<std::string> libraries_, exports_;
    std::vector<const char*> libraryNames_, exportNames_;
    ProgramDescription program_;
};

TEST(DllBinder, FindsEachDeclarationWhereTheSearchOrderSays) {
    struct Case {
        const char* what;
        Declaration declaration;
        std::string programDirectory;
        int expectedId;
    };
    // Each case starts a fresh runtime. "#65541" is 65536 + 5, and "#-65531" + 65536 is 5, so both
    // reach ordinal 5 like "#5". "#5th" stops at 't', and "#  +5" skips the blanks and the sign.
    // Upper case and a missing extension still find program/shadow.dll (id 1).
    const std::vector<Case> cases = {
        {"program directory before the system search", {"shadow.dll", "FixtureId"}, kProgramDir, 1},
        {"system search when the program directory lacks it", {"shadow.dll", "FixtureId"}, kFixtures, 2},
        {"system search for a name only it knows", {"elsewhere.dll", "FixtureId"}, kProgramDir, 3},
        {"upper-case name", {"SHADOW.DLL", "FixtureId"}, kProgramDir, 1},
        {"name without extension", {"Shadow", "FixtureId"}, kProgramDir, 1},
        {"path form, only from that path", {kSearchDir + "/shadow.dll", "FixtureId"}, kProgramDir, 2},
        {"ordinal", {"shadow.dll", "#5"}, kProgramDir, 1},
        {"ordinal with blanks and sign", {"shadow.dll", "#  +5"}, kProgramDir, 1},
        {"ordinal cut to 16 bits", {"shadow.dll", "#65541"}, kProgramDir, 1},
        {"negative ordinal cut to 16 bits", {"shadow.dll", "#-65531"}, kProgramDir, 1},
        {"ordinal digits end at a non-digit", {"shadow", "#5th"}, kProgramDir, 1},
        {"empty library: first system library holding it", {"", "SharedExport"}, kSystemDir, 10},
        {"empty library: later system library", {"", "LaterOnly"}, kSystemDir, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DllProgram program({c.declaration}, c.programDirectory);
        EXPECT_EQ(program.CallFixture(0), c.expectedId);
    }
}

// SharedExport is found in kernel32.dll (10), so user32.dll must never be opened. LaterOnly is
// missing from kernel32, which must be opened, checked and closed again before user32 answers 30.
TEST(DllBinder, SystemListStopsAtTheFirstHitAndReleasesLibrariesWithoutTheExport) {
    {
        DllProgram program({{"", "SharedExport"}}, kSystemDir);
        EXPECT_EQ(program.CallFixture(0), 10);
        EXPECT_TRUE(IsLoaded(kSystemDir + "/kernel32.dll"));
        EXPECT_FALSE(IsLoaded(kSystemDir + "/user32.dll")) << "searched past the first hit";
    }
    {
        DllProgram program({{"", "LaterOnly"}}, kSystemDir);
        EXPECT_EQ(program.CallFixture(0), 30);
        EXPECT_FALSE(IsLoaded(kSystemDir + "/kernel32.dll")) << "a library without the export stayed loaded";
        EXPECT_TRUE(IsLoaded(kSystemDir + "/user32.dll"));
    }
}

TEST(DllBinder, SecondCallNeitherLoadsNorLooksUp) {
    // Bound from a private program directory that is then removed: a second load
    // could no longer find the module and would end the process.
    auto result = RunInChild([] {
        // The process id keeps concurrent test runs from sharing one directory.
        auto directory = std::filesystem::temp_directory_path() / ("dll-binder-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        std::filesystem::copy_file(kProgramDir + "/shadow.dll", directory / "private.dll");
        DllProgram program({{"private.dll", "FixtureId"}}, directory.string());
        void* first = RuntimeApp::Instance().BindDllCommand(0);
        // The directory is removed between the two binds, so the second bind can succeed only from
        // the cache.
        std::filesystem::remove_all(directory);
        void* second = RuntimeApp::Instance().BindDllCommand(0);
        // The parent looks for this line; "answer 1" shows that the cached entry still calls the
        // copied shadow.dll.
        std::fprintf(stderr, "same entry %d, answer %d\n", first == second, program.CallFixture(0));
    });
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
    EXPECT_NE(result.stderrText.find("same entry 1, answer 1"), std::string::npos) << result.stderrText;
}

TEST(DllBinder, ShutdownReleasesOneReferencePerBoundCommandAndEmptiesTheTables) {
    const std::string module = kProgramDir + "/shadow.dll";
    // Commands 0 and 1 both bind shadow.dll, by name and by ordinal 5, and each holds its own load
    // reference in dll.modules. Command 2 is never called, so it has none. If shutdown left either
    // reference, the final IsLoaded probe would still find the module.
    DllProgram program({{"shadow.dll", "FixtureId"}, {"shadow.dll", "#5"}, {"elsewhere.dll", "FixtureId"}},
                       kProgramDir);
    for (int32_t number = 0; number < 2; ++number)
        EXPECT_EQ(program.CallFixture(number), 1);
    EXPECT_NE(RuntimeApp::Instance().dll.modules[0].load(), nullptr);
    EXPECT_NE(RuntimeApp::Instance().dll.modules[1].load(), nullptr);
    EXPECT_EQ(RuntimeApp::Instance().dll.modules[2].load(), nullptr) << "never called, never loaded";
    RunShutdown(0);
    EXPECT_TRUE(RuntimeApp::Instance().dll.entries.empty());
    EXPECT_TRUE(RuntimeApp::Instance().dll.modules.empty());
    EXPECT_FALSE(IsLoaded(module)) << "a load reference outlived shutdown";
}

TEST(DllBinder, TwoDeclarationsOfOneExportBindSeparatelyToOneAddress) {
    const std::string module = kProgramDir + "/shadow.dll";
    // Two spellings of one export keep separate slots in dll.entries and dll.modules. Binding slot
    // 0 leaves slot 1 empty. Binding slot 1 takes its own reference even though the address is the
    // same, and ReleaseDllModules must drop both references.
    DllProgram program({{"shadow.dll", "FixtureId"}, {"SHADOW", "FixtureId"}}, kProgramDir);
    auto& tables = RuntimeApp::Instance().dll;
    void* first = RuntimeApp::Instance().BindDllCommand(0);
    EXPECT_EQ(tables.entries[1].load(), nullptr) << "binding one declaration bound the other";
    void* second = RuntimeApp::Instance().BindDllCommand(1);
    EXPECT_EQ(first, second);
    EXPECT_NE(tables.modules[1].load(), nullptr);
    RuntimeApp::Instance().ReleaseDllModules();
    EXPECT_FALSE(IsLoaded(module)) << "one release per bound command expected";
}

TEST(DllBinder, ConcurrentFirstCallsBindOnceAndLeaveNoExtraReference) {
    const std::string module = kProgramDir + "/shadow.dll";
    DllProgram program({{"shadow.dll", "FixtureId"}}, kProgramDir);
    // Four threads spin on `go` so their first binds of command 0 overlap as closely as possible.
    // All must get one address. A single ReleaseDllModules must then unload the module, which
    // fails if a racing thread left an extra load reference behind.
    std::atomic<bool> go{false};
    std::vector<void*> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            results[t] = RuntimeApp::Instance().BindDllCommand(0);
        });
    go = true;
    for (auto& thread : threads)
        thread.join();
    for (void* result : results)
        EXPECT_EQ(result, results[0]);
    RuntimeApp::Instance().ReleaseDllModules();
    EXPECT_FALSE(IsLoaded(module));
}

TEST(DllBinder, RealPlatformModulesBindUnderEveryDeclaredSpelling) {
    // The spellings a declaration may use for the same module: none (the system list),
    // with and without the extension, in any case.
    const std::vector<Declaration> declarations = {
        {"", "CreateThread"},
        {"ole32.dll", "CoInitialize"},
        {"", "MultiByteToWideChar"},
        {"kernel32.dll", "WideCharToMultiByte"},
        {"kernel32", "GetExitCodeThread"},
        {"Kernel32.dll", "TerminateThread"},
        {"KERNEL32.DLL", "GetExitCodeThread"},
    };
    DllProgram program(declarations, PARCEL_PROGRAM_DIR);

    // The expected addresses come from loading the same modules directly from PARCEL_PROGRAM_DIR.
    // These loads add references of their own, which the UnloadModule calls at the end drop.
    LoadResult kernel32 = LoadModuleFromDirectory(PARCEL_PROGRAM_DIR, "kernel32.dll");
    LoadResult ole32 = LoadModuleFromDirectory(PARCEL_PROGRAM_DIR, "ole32.dll");
    ASSERT_NE(kernel32.module, nullptr) << kernel32.error;
    ASSERT_NE(ole32.module, nullptr) << ole32.error;
    const void* expected[] = {
        FindSymbol(kernel32.module, "CreateThread"),        FindSymbol(ole32.module, "CoInitialize"),
        FindSymbol(kernel32.module, "MultiByteToWideChar"), FindSymbol(kernel32.module, "WideCharToMultiByte"),
        FindSymbol(kernel32.module, "GetExitCodeThread"),   FindSymbol(kernel32.module, "TerminateThread"),
        FindSymbol(kernel32.module, "GetExitCodeThread"),
    };
    // Keeps the two lists in step, so each index compares a declaration with its own symbol.
    ASSERT_EQ(std::size(expected), declarations.size());
    auto& app = RuntimeApp::Instance();
    for (int32_t i = 0; i < static_cast<int32_t>(declarations.size()); ++i)
        EXPECT_EQ(app.BindDllCommand(i), expected[i]) << declarations[i].library << " " << declarations[i].exportName;
    UnloadModule(kernel32.module);
    UnloadModule(ole32.module);
}

// --- Failures ---------------------------------------------------------------------------

// The error hook reports whether the named library's copy in the program directory is
// still loaded when the box is about to show; it then lets the box show.
int32_t ReportShadowLoaded(int32_t, const char*) {
    // Only the program-directory copy is probed. "[shadow released]" must appear in every failure
    // case, including those that loaded shadow.dll and then missed the export.
    std::fputs(IsLoaded(kProgramDir + "/shadow.dll") ? "[shadow loaded]\n" : "[shadow released]\n", stderr);
    return 0;
}

TEST(DllBinder, FailuresShowTheirMessageAndEndTheProcess) {
    struct Case {
        Declaration declaration;
        std::string programDirectory;
        std::string message;
    };
    // "#6" names an ordinal the module lacks, and "#abc" has no digits. Both are reported as
    // declared. The message always names the export; it names the library only when the
    // declaration has one, and the non-ASCII pair must appear as written.
    const std::vector<Case> cases = {
        {{"missing.dll", "FixtureId"}, kProgramDir, "无法找到指定DLL库文件“missing.dll”中的输出命令“FixtureId”"},
        {{"缺失的库", "取数"}, kProgramDir, "无法找到指定DLL库文件“缺失的库”中的输出命令“取数”"},
        {{"shadow.dll", "NoSuchExport"}, kProgramDir, "无法找到指定DLL库文件“shadow.dll”中的输出命令“NoSuchExport”"},
        {{"shadow.dll", "#6"}, kProgramDir, "无法找到指定DLL库文件“shadow.dll”中的输出命令“#6”"},
        {{"shadow.dll", "#abc"}, kProgramDir, "无法找到指定DLL库文件“shadow.dll”中的输出命令“#abc”"},
        {{kFixtures + "/nowhere/shadow.dll", "FixtureId"},
         kProgramDir,
         "无法找到指定DLL库文件“" + kFixtures + "/nowhere/shadow.dll”中的输出命令“FixtureId”"},
        {{"", "NoSuchExport"}, kSystemDir, "无法找到指定DLL库文件中的输出命令“NoSuchExport”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case runs in a child because a failed bind runs the error hook and then ends the
        // process with code 255, with no error-code line in the text.
        auto result = RunInChild([&] {
            DllProgram program({c.declaration}, c.programDirectory);
            RuntimeApp::Instance().errorHook = ReportShadowLoaded;
            program.CallFixture(0);
            // Reached only if a failed binding returned to its caller.
            std::fputs("returned from a failed binding\n", stderr);
        });
        EXPECT_EQ(result.exitCode, 255);
        EXPECT_NE(result.stderrText.find("运行时出错!\r\n\r\n错误信息：" + c.message + "\r\n"), std::string::npos)
            << result.stderrText;
        EXPECT_EQ(result.stderrText.find("错误代码"), std::string::npos);
        EXPECT_NE(result.stderrText.find("[shadow released]"), std::string::npos) << result.stderrText;
    }
}

TEST(DllBinder, NumberOutsideTheTableIsARuntimeError) {
    // With a one-entry table, both -1 and 1 fall outside it. Each must end the child with code 255
    // and the message that has no library name.
    for (int32_t number : {-1, 1}) {
        auto result = RunInChild([&] {
            DllProgram program({{"shadow.dll", "FixtureId"}}, kProgramDir);
            (void)RuntimeApp::Instance().BindDllCommand(number);
        });
        EXPECT_EQ(result.exitCode, 255) << number;
        EXPECT_NE(result.stderrText.find("无法找到指定DLL库文件中的输出命令"), std::string::npos) << result.stderrText;
    }
}

} // namespace
} // namespace rt
