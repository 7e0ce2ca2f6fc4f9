#pragma once

// The program: its description block (constant texts, window template, libraries,
// DLL commands, handler table) and its entry, which starts the runtime, loads the
// window and runs the message loop.

#include "runtime/ProgramDescription.h"

#include <string>
#include <vector>

namespace app {

// The description block, built once (the window template needs the program directory).
const rt::ProgramDescription& Program();

// What the command line asks for.
struct Options {
    bool help = false;
    // Headless: run a batch over the numbers of these files ("-": standard input) and
    // print the rows.
    std::vector<std::string> batchFiles;
    std::string textPath;  // headless: where the record file goes (empty: beside the program)
    std::string spreadsheetPath;
    std::string error; // a bad command line
};
Options ParseOptions(int argc, char** argv);
std::string UsageText();

// The program entry: InitRuntime, the number array and its exit routine, the start-up
// subroutine, LoadStartupWindow and RunProgram, in that order. Answers the exit code.
int ProgramEntry(int argc, char** argv);

} // namespace app
