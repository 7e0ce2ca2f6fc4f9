#pragma once

// The program: its description block (constant texts, window template, libraries,
// DLL commands, handler table) and its entry, which starts the runtime, loads the
// window and runs the message loop.

#include "runtime/ProgramDescription.h"

#include <string>
#include <vector>

namespace app {

// The program's description block, built once (the window template needs the program directory).
const rt::ProgramDescription& DescriptionBlock();

// The window's start with files named on the command line (UTF-8 paths, each whatever
// characters it holds): loads them as a drop of them would.
void LoadNamedFiles(const std::vector<std::string>& pathsUtf8);

// The program entry: InitRuntime, the number array and its exit routine, the start-up
// subroutine, LoadStartupWindow and RunProgram, in that order. Answers the exit code.
int ProgramEntry(int argc, char** argv);

} // namespace app
