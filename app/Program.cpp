#include "Program.h"

#include "BatchQuery.h"
#include "BatchWatch.h"
#include "CommandLinePath.h"
#include "DllCommands.h"
#include "Handlers.h"
#include "Headless.h"
#include "MainWindowIds.h"
#include "MainWindowTemplate.h"
#include "QuerySettings.h"
#include "ServiceAddress.h"
#include "StatusKeywords.h"
#include "Termination.h"
#include "ToolTexts.h"
#include "WatchSettings.h"
#include "WindowCaption.h"

#include "office/ExcelLibrary.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/Settings.h"
#include "runtime/window/WindowGates.h"
#include "units/CoreLibrary.h"
#include "units/DragDropLibrary.h"
#include "units/ListViewLibrary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace app {
namespace {

std::string ProgramDirectoryUtf8() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

struct ProgramData {
    std::vector<std::byte> windowTemplate;
    rt::LibraryRecord specialLibrary = rt::MakeLibraryRecord(rt::kLibraryInfo[3], nullptr, nullptr, nullptr);
    rt::LibraryRecord dataLibrary = rt::MakeLibraryRecord(rt::kLibraryInfo[5], nullptr, nullptr, nullptr);
    std::array<const rt::LibraryRecord*, rt::kLibraryCount> libraries{};
    rt::ProgramDescription description;

    ProgramData() : windowTemplate(BuildMainWindowTemplate(ProgramDirectoryUtf8())) {
        libraries = {&units::CoreLibrary(), &units::ListViewLibrary(), &units::DragDropLibrary(),
                     &specialLibrary,       &office::ExcelLibrary(),   &dataLibrary};
        auto handlers = HandlerTable();
        auto constants = ConstantBlock();
        description.handlers = handlers.data();
        description.handlerCount = static_cast<uint32_t>(handlers.size());
        description.constantBlock = constants.data();
        description.constantBlockSize = static_cast<uint32_t>(constants.size());
        description.templateData = windowTemplate.data();
        description.templateSize = static_cast<uint32_t>(windowTemplate.size());
        description.libraryCount = static_cast<uint32_t>(libraries.size());
        description.libraries = libraries.data();
        description.dllCommandCount = kDllCommandCount;
        description.dllLibraryNames = kDllLibraryNames;
        description.dllExportNames = kDllExportNames;
    }
};

// The tool's start-up subroutine: nothing to prepare beyond the globals.
int32_t StartupSubroutine() { return 0; }

// The command line's limits, else the stored ones, else the defaults; nullopt with the
// reason when one of those that apply is bad.
std::optional<QueryLimits> HeadlessLimits(const Options& options, std::string* refusal) {
    const std::pair<const char*, const std::optional<std::string>*> given[] = {
        {"--parallel", &options.parallel}, {"--rate", &options.rate}, {"--retries", &options.retries}};
    QueryLimits limits;
    for (const LimitSetting& setting : LimitSettings()) {
        limits.*setting.field = setting.fallback;
        auto option = std::find_if(std::begin(given), std::end(given),
                                   [&](const auto& g) { return std::string_view(g.first) == setting.option; });
        const bool onCommandLine = option != std::end(given) && *option->second;
        std::optional<std::string> text = onCommandLine ? *option->second : rt::ReadSetting(setting.key);
        if (!text)
            continue;
        auto value = ParseLimit(setting, *text, refusal);
        if (!value) {
            if (onCommandLine)
                *refusal = std::string(setting.option) + " " + *text + ": " + *refusal;
            else
                *refusal += "（设置文件 " + rt::UserConfigFolder() + "/parcelq.ini）";
            return std::nullopt;
        }
        limits.*setting.field = *value;
    }
    return limits;
}

// --stalled-days, else the stored setting, else the default; nullopt with the reason when
// the one that applies is bad.
std::optional<int32_t> HeadlessStalledDays(const Options& options, std::string* refusal) {
    if (!options.stalledDays) {
        auto days = StoredStalledDays(refusal);
        if (!days)
            *refusal += "（设置文件 " + rt::UserConfigFolder() + "/parcelq.ini）";
        return days;
    }
    auto days = ParseWatchSetting(StalledDaysSetting(), *options.stalledDays, refusal);
    if (!days)
        *refusal = "--stalled-days " + *options.stalledDays + ": " + *refusal;
    return days;
}

} // namespace

const rt::ProgramDescription& DescriptionBlock() {
    static const ProgramData data;
    return data.description;
}

namespace {

bool HasSpreadsheetExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".xls" || extension == ".xlsx";
}

} // namespace

Options ParseOptions(int argc, char** argv) {
    Options options;
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                options.error = arg + " needs a value";
                return;
            }
            out = argv[++i];
            if (out.empty())
                options.error = arg + " 需要非空的值";
        };
        if (filesOnly || arg.empty() || arg[0] != '-')
            options.files.push_back(arg);
        else if (arg == "--")
            filesOnly = true;
        else if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--version")
            options.version = true;
        else if (arg == "--batch") {
            std::string first;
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
        if (!options.error.empty())
            break;
    }
    const bool batchOrResume = !options.batchFiles.empty() || options.resume;
    if (options.error.empty() && options.resume && !options.batchFiles.empty())
        options.error = "--resume continues the last list: it takes no --batch";
    if (options.error.empty() && options.traceNumber &&
        (batchOrResume || !options.files.empty() || !options.textPath.empty() || !options.spreadsheetPath.empty() ||
         options.parallel || options.rate || options.retries || options.stalledDays || options.changedOnly))
        options.error = "--trace NUMBER takes no other options than --history and --no-history";
    if (options.error.empty() && options.history.off && options.history.location)
        options.error = "--history and --no-history exclude each other";
    if (options.error.empty() && !Headless(options) && (options.history.off || options.history.location))
        options.error = "--history and --no-history need --batch, --resume or --trace";
    if (options.error.empty() && !batchOrResume && (!options.textPath.empty() || !options.spreadsheetPath.empty()))
        options.error = "--txt and --xlsx need --batch FILE or --resume";
    if (options.error.empty() && !options.spreadsheetPath.empty() && !HasSpreadsheetExtension(options.spreadsheetPath))
        options.error = "--xlsx 的文件名须以 .xls 或 .xlsx 结尾";
    if (options.error.empty() && batchOrResume && !options.files.empty())
        options.error = "files for --batch follow it; files named without it open in the window";
    if (options.error.empty() && !batchOrResume && (options.parallel || options.rate || options.retries))
        options.error = "--parallel, --rate and --retries need --batch FILE or --resume";
    if (options.error.empty() && !batchOrResume && (options.stalledDays || options.changedOnly))
        options.error = "--stalled-days and --changed need --batch FILE or --resume";
    return options;
}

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

std::string VersionText() { return std::string("parcelq ") + PARCEL_VERSION + "\n"; }

bool Headless(const Options& options) {
    return !options.batchFiles.empty() || options.resume || options.traceNumber.has_value();
}

void LoadNamedFiles(const std::vector<std::string>& pathsUtf8) {
    std::vector<std::string> paths;
    paths.reserve(pathsUtf8.size());
    for (const std::string& path : pathsUtf8)
        paths.push_back(rt::PathFromSystem(path));
    LoadNumbers(paths);
}

int ProgramEntry(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "parcelq: %s\n\n%s", options.error.c_str(), UsageText().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
    if (options.traceNumber) {
        ::setenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false", 1);
        // The history's driver needs the application object; no runtime, no window.
        rt::WindowLayer windows(argc, argv, rt::WindowLayer::Display::Offscreen);
        return PrintStoredTrace(options);
    }
    // Said once; the settings then keep their defaults.
    if (std::string problem = rt::SettingsFileProblem(); !problem.empty())
        std::fprintf(stderr, "parcelq: %s\n", problem.c_str());
    const bool headless = Headless(options);
    std::shared_ptr<const NumberLines> numbers;
    if (headless) {
        // Everything that can refuse the run is checked before anything is written.
        std::string refusal;
        auto limits = HeadlessLimits(options, &refusal);
        std::optional<int32_t> stalledDays;
        if (limits)
            stalledDays = HeadlessStalledDays(options, &refusal);
        if (stalledDays)
            numbers = PrepareHeadless(options, &refusal);
        if (!numbers) {
            std::fprintf(stderr, "parcelq: %s\n", refusal.c_str());
            return 2;
        }
        OverrideQueryLimits(*limits);
        Watch().overrideStalledDays(*stalledDays);
        // A script's run prints what changed; the desktop is told only by the window.
        Watch().turnNoticesOff();
        // Qt's own notes (a missing runtime folder and the like) are not the tool's output.
        ::setenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false", 1);
    } else if (!rt::DisplayAvailable()) {
        std::fputs("parcelq: no display available. Run it on a desktop, or use the headless mode:\n"
                   "  parcelq --batch FILE   (see parcelq --help)\n",
                   stderr);
        return 1;
    }
    for (std::string& file : options.files) {
        std::string refusal;
        auto absolute = AbsoluteCommandLinePath(file, &refusal);
        if (!absolute) {
            std::fprintf(stderr, "parcelq: %s\n", refusal.c_str());
            return 2;
        }
        file = *absolute;
    }

    InstallTerminationHandlers();
    using Display = rt::WindowLayer::Display;
    rt::WindowLayer windows(argc, argv, headless ? Display::Offscreen : Display::Screen);

    // The history opens before the window, whose empty list offers its last list.
    const std::string historyTrouble = History().open(options.history);
    if (headless && !historyTrouble.empty())
        std::fprintf(stderr, "parcelq: %s\n", historyTrouble.c_str());
    std::optional<StoredList> last;
    if (!headless || options.resume)
        last = History().lastList();
    if (options.resume && !last) {
        std::fputs("parcelq: 历史里没有上次的单号，无法继续\n", stderr);
        // The store's thread ends while the application object it needs still exists.
        History().close();
        return 2;
    }

    rt::InitRuntime(DescriptionBlock());
    InitialiseNumbers();
    if (last && !options.resume)
        SetPreviousList(std::move(last->rows), last->listId);
    // The user's status keywords are read once, before any batch classifies a trace.
    ToolStatusKeywords();
    StartupSubroutine();
    rt::LoadStartupWindow(ids::kWindow);
    // A bad service address keeps its caption: it is what stops a start.
    if (!headless && !historyTrouble.empty() && ConfiguredServiceAddress(nullptr))
        SetCaption(rt::Utf8ToGbk(historyTrouble));
    if (options.resume)
        ScheduleHeadlessResume(options, std::make_shared<StoredList>(std::move(*last)));
    else if (headless)
        ScheduleHeadlessBatch(options, numbers);
    else if (!options.files.empty())
        LoadNamedFiles(options.files);
    rt::RunProgram();
    // A batch stopped by the window's destruction winds down within moments: its
    // request in flight was abandoned. Its last steps still use the runtime.
    WaitForWorkers(std::chrono::seconds(10));
    History().close();
    // The exit hook: the shutdown, then the end of the process, without running static
    // destructors under a worker that did not finish in time.
    rt::ExitProgram(0);
}

} // namespace app
