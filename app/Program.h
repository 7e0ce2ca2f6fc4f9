#pragma once

// The program: its description block (constant texts, window template, libraries,
// DLL commands, handler table) and its entry, which starts the runtime, loads the
// window and runs the message loop.

#include "ToolHistory.h"

#include "runtime/ProgramDescription.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

// The program's description block, built once (the window template needs the program directory).
const rt::ProgramDescription& DescriptionBlock();

// What the command line asks for.
struct Options {
    bool help = false;
    bool version = false;
    std::vector<std::string> files; // window: loaded at start as a drop of these files would be
    // Headless: run a batch over the numbers of these files ("-": standard input) and
    // print the rows.
    std::vector<std::string> batchFiles;
    // Headless: continue the history's last list (--resume), or print a number's stored
    // trace (--trace NUMBER, UTF-8).
    bool resume = false;
    std::optional<std::string> traceNumber;
    HistoryChoice history; // --history PATH, --no-history
    std::string textPath;  // headless: where the record file goes (empty: beside the program)
    std::string spreadsheetPath;
    // headless: --parallel, --rate and --retries as given (none: the stored setting)
    std::optional<std::string> parallel, rate, retries;
    std::string error; // a bad command line
};
Options ParseOptions(int argc, char** argv);
std::string UsageText();
// "parcelq VERSION" and a line break.
std::string VersionText();
// Whether the options ask for a headless run (--batch, --resume or --trace).
bool Headless(const Options& options);
// The window's start with files named on the command line (UTF-8 paths, each whatever
// characters it holds): loads them as a drop of them would.
void LoadNamedFiles(const std::vector<std::string>& pathsUtf8);

// The program entry: InitRuntime, the number array and its exit routine, the start-up
// subroutine, LoadStartupWindow and RunProgram, in that order. Answers the exit code.
int ProgramEntry(int argc, char** argv);

} // namespace app
