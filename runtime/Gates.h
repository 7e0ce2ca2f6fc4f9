#pragma once

// The call gates: the only entry points through which the tool's code reaches the
// runtime. Each has a one-line contract; texts are GBK. The gates to windows and units
// are the window library's (runtime/window/WindowGates.h).

#include "Memory.h"
#include "ProgramDescription.h"
#include "RuntimeApp.h"
#include "Value.h"

#include <cassert>
#include <cstdint>
#include <string_view>

namespace rt {

// Debug-build precondition check for gate arguments.
#define RT_GATE_CHECK(cond) assert(cond)

// --- Commands -------------------------------------------------------------------

// Calls a core-library command with a zeroed result triplet.
Triplet CallCoreCommand(CommandEntry entry, int32_t count, const Triplet* args);
// Calls a support-library command; the 0-based library index reaches the command unchanged.
Triplet CallLibraryCommand(int32_t libraryIndex, CommandEntry entry, int32_t count, const Triplet* args);
// The entry of DLL command `number`, bound on first use, as the declaration's function type.
template <class Fn> Fn CallDllCommand(int32_t number) {
    return reinterpret_cast<Fn>(RuntimeApp::Instance().BindDllCommand(number));
}

// --- Errors ---------------------------------------------------------------------

// Shows the runtime error box for table entry `code` (1-11) and ends the process with -1.
[[noreturn]] void RaiseRuntimeError(int32_t code);
// Shows the runtime error box with a GBK message (may be empty) and code (0: none), then ends with -1.
[[noreturn]] void ShowRuntimeError(std::string_view messageGbk, int32_t code);
// The box's text: "运行时出错!" and the optional code and message lines, in GBK.
std::string RuntimeErrorText(std::string_view messageGbk, int32_t code);
// The GBK message of error table entry `code`, or empty when there is none.
std::string RuntimeErrorMessage(int32_t code);

// --- Program lifetime -------------------------------------------------------------

// Runs the shutdown sequence and ends the process with `code`.
[[noreturn]] void ExitProgram(int32_t code);
// The shutdown sequence alone (exit routines, libraries, DLL modules, OLE); does not end the process.
void RunShutdown(int32_t code);

// --- Runtime services ---------------------------------------------------------------

enum class Service : int32_t {
    FindFileNext = 0,
    FindFileClose = 1,
    PrepareArrayWrite = 2,
    RegisterExitRoutine = 3,
    InitRuntime = 6,
};

// Service 0: next file matching the pattern (empty continues) as a new text, or nullptr (handle closed).
char* FindFileNext(const char* patternGbk, int32_t attributeMask, bool filesOnly, intptr_t* searchHandle);
// Service 1: closes a search handle if non-zero.
void FindFileClose(intptr_t searchHandle);
// Service 3: appends a routine to the exit routine list unless already present.
void RegisterExitRoutine(ExitRoutine routine);
// Service 6: one-time runtime initialisation from the program description block.
void InitRuntime(const ProgramDescription& program);

// --- Runtime <-> libraries -------------------------------------------------------------

// The single entry through which libraries ask the runtime for services.
intptr_t RuntimeNotify(int32_t request, intptr_t param1, intptr_t param2);

namespace notify {
constexpr int32_t kWindowList = 1001;
constexpr int32_t kDataTypeDescriptor = 1002;
constexpr int32_t kWindowReleased = 2000;
constexpr int32_t kProgramDirectory = 2003;
constexpr int32_t kProgramFileName = 2004;
constexpr int32_t kFindUnitObject = 2006;
constexpr int32_t kUnitObject = 2007;
constexpr int32_t kRaiseEventCompact = 2008;
constexpr int32_t kSuspendEvents = 2009;
constexpr int32_t kResumeEvents = 2010;
constexpr int32_t kAllocate = 2024;
constexpr int32_t kFree = 2025;
constexpr int32_t kRaiseEventTyped = 2031;
constexpr int32_t kUnitFromHandle = 2035;
} // namespace notify

} // namespace rt
