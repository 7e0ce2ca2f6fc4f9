#include "Program.h"

#include "CommandLine.h"
#include "Headless.h"
#include "Termination.h"
#include "app/batch/BatchQuery.h"
#include "app/batch/ListLoading.h"
#include "app/declared/DllCommands.h"
#include "app/declared/ToolTexts.h"
#include "app/numbers/CommandLinePath.h"
#include "app/query/QuerySettings.h"
#include "app/rows/CurrentList.h"
#include "app/rows/StatusKeywords.h"
#include "app/view/MainWindowIds.h"
#include "app/view/WindowCaption.h"
#include "app/watch/BatchWatch.h"
#include "app/watch/WatchSettings.h"
#include "app/window/Handlers.h"
#include "app/window/MainWindowTemplate.h"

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
#include <cstdio>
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

// Where a refused stored setting came from.
std::string StoredSettingNote() { return "（设置文件 " + rt::UserConfigFolder() + "/parcelq.ini）"; }

// The command line's limits, else the stored ones, else the defaults; the reason when one
// of those that apply is bad.
rt::Result<QueryLimits> HeadlessLimits(const Options& options) {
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
        auto value = ParseLimit(setting, *text);
        if (!value) {
            if (onCommandLine)
                return rt::Status::Error(std::string(setting.option) + " " + *text + ": " + value.message());
            return rt::Status::Error(value.message() + StoredSettingNote());
        }
        limits.*setting.field = *value;
    }
    return limits;
}

// --stalled-days, else the stored setting, else the default; the reason when the one that
// applies is bad.
rt::Result<int32_t> HeadlessStalledDays(const Options& options) {
    if (!options.stalledDays) {
        auto days = StoredStalledDays();
        if (!days)
            return rt::Status::Error(days.message() + StoredSettingNote());
        return days;
    }
    auto days = ParseWatchSetting(StalledDaysSetting(), *options.stalledDays);
    if (!days)
        return rt::Status::Error("--stalled-days " + *options.stalledDays + ": " + days.message());
    return days;
}

// Checks everything that can refuse a headless run, before anything is written; sets the
// batch's limits and stall days and answers the numbers to query.
rt::Result<std::shared_ptr<const NumberLines>> PrepareHeadlessRun(Options& options) {
    auto limits = HeadlessLimits(options);
    if (!limits)
        return limits.status();
    auto stalledDays = HeadlessStalledDays(options);
    if (!stalledDays)
        return stalledDays.status();
    auto numbers = PrepareHeadless(options);
    if (!numbers)
        return numbers;
    OverrideQueryLimits(*limits);
    Watch().overrideStalledDays(*stalledDays);
    return numbers;
}

} // namespace

const rt::ProgramDescription& DescriptionBlock() {
    static const ProgramData data;
    return data.description;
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
        auto prepared = PrepareHeadlessRun(options);
        if (!prepared) {
            std::fprintf(stderr, "parcelq: %s\n", prepared.message().c_str());
            return 2;
        }
        numbers = *prepared;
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
        auto absolute = AbsoluteCommandLinePath(file);
        if (!absolute) {
            std::fprintf(stderr, "parcelq: %s\n", absolute.message().c_str());
            return 2;
        }
        file = *absolute;
    }

    InstallTerminationHandlers();
    using Display = rt::WindowLayer::Display;
    rt::WindowLayer windows(argc, argv, headless ? Display::Offscreen : Display::Screen);

    // The history opens before the window, whose empty list offers its last list.
    const rt::Status historyOpened = History().open(options.history);
    if (headless && !historyOpened)
        std::fprintf(stderr, "parcelq: %s\n", historyOpened.message().c_str());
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
    if (!headless && !historyOpened && ConfiguredServiceAddress())
        SetCaption(rt::Utf8ToGbk(historyOpened.message()));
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
