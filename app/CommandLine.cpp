/*
 * Turns the program's arguments into an Options value and checks how they combine, and supplies
 * the help and version texts. ParseOptions makes one pass over the arguments: words not starting
 * with '-' (and all words after "--") become window files, options set their fields, and
 * value-taking options consume the next argument. The first problem stops the pass and is kept in
 * options.error. After the pass, a chain of checks runs in a fixed order and only the first
 * failing one is recorded. Headless decides which combinations count as a run without a window,
 * and both the checks and the caller rely on it.
 */
#include "CommandLine.h"

#include "app/query/ServiceAddress.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

namespace app {
namespace {

// Compares the extension case-insensitively: "Out.XLSX" gives ".xlsx" and is accepted, while
// "out.csv" or a name with no extension gives something else and is refused.
bool HasSpreadsheetExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".xls" || extension == ".xlsx";
}

} // namespace

// Numeric values such as --parallel and --rate are stored here as the raw strings given; their
// ranges are not checked in this function. The caller must test options.error before using any
// other field, because a failed parse leaves the remaining arguments unread.
Options ParseOptions(int argc, char** argv) {
    Options options;
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the following argument as the option's value. If there is none, the error names
        // the option. If the value is empty, it is still stored, but an error is set and the loop
        // then stops.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                options.error = arg + " needs a value";
                return;
            }
            out = argv[++i];
            if (out.empty())
                options.error = arg + " 需要非空的值";
        };
        // An empty argument counts as a file. A lone "-" outside --batch starts with '-' and is
        // not "--", so it falls through to "unknown argument".
        if (filesOnly || arg.empty() || arg[0] != '-')
            options.files.push_back(arg);
        else if (arg == "--")
            filesOnly = true;
        else if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--version")
            options.version = true;
        else if (arg == "--batch") {
            // An empty first value has already set the error, so it is not added and the loop
            // breaks right after this branch.
            std::string first;
            // Example: "--batch a.txt - b.txt --txt out" gives batchFiles {a.txt, -, b.txt}. The
            // loop stops at "--txt", which is then read on the next pass as its own option.
            value(first);
            if (!first.empty())
                options.batchFiles.push_back(first);
            // More files follow until the next option; "-" alone is standard input.
            while (i + 1 < argc && (argv[i + 1][0] != '-' || std::string_view(argv[i + 1]) == "-"))
                options.batchFiles.emplace_back(argv[++i]);
        } else if (arg == "--txt")
            value(options.textPath);
        else if (arg == "--xlsx")
            value(options.spreadsheetPath);
        else if (arg == "--parallel")
            value(options.parallel.emplace());
        else if (arg == "--rate")
            value(options.rate.emplace());
        else if (arg == "--retries")
            value(options.retries.emplace());
        else if (arg == "--stalled-days")
            value(options.stalledDays.emplace());
        else if (arg == "--changed")
            options.changedOnly = true;
        else if (arg == "--resume")
            options.resume = true;
        else if (arg == "--trace")
            value(options.traceNumber.emplace());
        else if (arg == "--history")
            value(options.history.location.emplace());
        else if (arg == "--no-history")
            options.history.off = true;
        else
            options.error = "unknown argument: " + arg;
        // Stops at the first error, so later arguments never overwrite its message.
        if (!options.error.empty())
            break;
    }
    // --resume counts like --batch for every later check that needs a headless list run; --trace
    // alone does not.
    const bool batchOrResume = !options.batchFiles.empty() || options.resume;
    // Each check below first tests error.empty(), so the order of the checks decides which message
    // is reported when several problems are present at once.
    if (options.error.empty() && options.resume && !options.batchFiles.empty())
        options.error = "--resume continues the last list: it takes no --batch";
    // --trace must stand alone. Any list source, export path, limit or filter option that comes
    // with it is refused, and only the history choice may be given alongside it.
    if (options.error.empty() && options.traceNumber &&
        (batchOrResume || !options.files.empty() || !options.textPath.empty() || !options.spreadsheetPath.empty() ||
         options.parallel || options.rate || options.retries || options.stalledDays || options.changedOnly))
        options.error = "--trace NUMBER takes no other options than --history and --no-history";
    if (options.error.empty() && options.history.off && options.history.location)
        options.error = "--history and --no-history exclude each other";
    // History options on their own would start the window, which has no use for them, so they
    // require a headless mode, --trace included.
    if (options.error.empty() && !Headless(options) && (options.history.off || options.history.location))
        options.error = "--history and --no-history need --batch, --resume or --trace";
    // The export paths only apply to a headless list run. Under --trace they were already refused
    // by the earlier check.
    if (options.error.empty() && !batchOrResume && (!options.textPath.empty() || !options.spreadsheetPath.empty()))
        options.error = "--txt and --xlsx need --batch FILE or --resume";
    // The extension is checked here because it chooses the export format. Any other ending is
    // refused before any work is done.
    if (options.error.empty() && !options.spreadsheetPath.empty() && !HasSpreadsheetExtension(options.spreadsheetPath))
        options.error = "--xlsx 的文件名须以 .xls 或 .xlsx 结尾";
    // In a headless list run, every file must follow --batch. Bare file names would otherwise load
    // into a window that is never opened.
    if (options.error.empty() && batchOrResume && !options.files.empty())
        options.error = "files for --batch follow it; files named without it open in the window";
    if (options.error.empty() && !batchOrResume && (options.parallel || options.rate || options.retries))
        options.error = "--parallel, --rate and --retries need --batch FILE or --resume";
    if (options.error.empty() && !batchOrResume && (options.stalledDays || options.changedOnly))
        options.error = "--stalled-days and --changed need --batch FILE or --resume";
    return options;
}

// The default service address is joined onto the end at run time, so the help text always shows
// the same value the program falls back to.
std::string UsageText() {
    return "usage: parcelq [FILE...]\n"
           "       parcelq --batch FILE... [--txt PATH] [--xlsx PATH] [--parallel K] [--rate R] [--retries N]\n"
           "                       [--stalled-days N] [--changed]\n"
           "       parcelq --resume [--txt PATH] [--xlsx PATH] [--parallel K] [--rate R] [--retries N]\n"
           "                        [--stalled-days N] [--changed]\n"
           "       parcelq --trace NUMBER\n"
           "\n"
           "Without --batch parcelq opens its window: drop a file of tracking numbers\n"
           "(one per line, or a .xlsx, .xls or .csv sheet) onto the list, or paste them,\n"
           "and press the start button. Files named on the command line are loaded as if\n"
           "dropped.\n"
           "\n"
           "  --batch FILE...  run without a window: load the files as a drop would (\"-\"\n"
           "                 reads the numbers from standard input), start the batch,\n"
           "                 wait for its end, then print the final caption on the first line\n"
           "                 and one line per row (number, tracking number, trace, company,\n"
           "                 status, reason, whole days since the latest trace entry) separated\n"
           "                 by tabs, in UTF-8; the reason and the days may be empty\n"
           "  --txt PATH     headless: write the text record file to PATH (GBK); without it the\n"
           "                 record file goes beside the program, as the window's export does\n"
           "  --xlsx PATH    headless: also export the list as a spreadsheet; the extension\n"
           "                 chooses the format (.xls or .xlsx)\n"
           "  --parallel K   headless: query up to K numbers at once (1-16)\n"
           "  --rate R       headless: at most R requests in any one second (0-1000, 0: no ceiling)\n"
           "  --retries N    headless: retry a number the service turned away up to N times (0-10)\n"
           "                 Without these the stored settings apply (the window's 设置… dialog):\n"
           "                 by default 4 at once, no ceiling on requests a second, 2 retries.\n"
           "  --stalled-days N  headless: a parcel on its way whose latest trace entry is N days\n"
           "                 old or older is 停滞 (1-30; without it the setting stalled_days, default 3)\n"
           "  --changed      headless: print only the rows that changed since their number's\n"
           "                 previous query in the history (the caption line first); the exports\n"
           "                 still hold every row\n"
           "  --resume       continue the history's last list without a window: ask about the rows\n"
           "                 that have no answer yet, then print and export the whole list as\n"
           "                 --batch does (rows answered before with their stored cells)\n"
           "  --trace NUMBER print the number's stored trace entries, newest first, one per line\n"
           "                 (time, tab, description); exit 1 when the history holds none\n"
           "  --history PATH headless: the history file (or off) instead of the setting `history`\n"
           "  --no-history   headless: record nothing and read nothing from the history\n"
           "  --version      the version\n"
           "  --help         this text\n"
           "\n"
           "Headless exit status: 0 every number answered; 1 some numbers unanswered or an export\n"
           "failed; 2 refused before anything was written (bad command line, setting or file).\n"
           "\n"
           "PARCEL_SERVICE  the tracking service, host or host:port (plain HTTP); default " +
           std::string(kDefaultServiceAddress) + "\n";
}

// Joins the program name with the PARCEL_VERSION macro and ends the text with a line break.
std::string VersionText() { return std::string("parcelq ") + PARCEL_VERSION + "\n"; }

// --trace counts as headless even though it starts no batch. This is why history options are
// accepted together with it.
bool Headless(const Options& options) {
    return !options.batchFiles.empty() || options.resume || options.traceNumber.has_value();
}

} // namespace app
