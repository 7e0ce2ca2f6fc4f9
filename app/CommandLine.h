#pragma once

// What the command line asks for: the window with files to load, or a headless run
// (--batch, --resume, --trace) with its options, or help or the version.

#include "app/rows/ToolHistory.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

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
    std::optional<std::string> stalledDays; // headless: --stalled-days N as given (none: the setting)
    bool changedOnly = false;               // headless: --changed prints only the rows that changed
    std::string error;                      // a bad command line
};
Options ParseOptions(int argc, char** argv);
std::string UsageText();
// "parcelq VERSION" and a line break.
std::string VersionText();
// Whether the options ask for a headless run (--batch, --resume or --trace).
bool Headless(const Options& options);
} // namespace app
