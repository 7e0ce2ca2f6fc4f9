#include "BatchQuery.h"

#include "CompletionCaption.h"
#include "DllCommands.h"
#include "ExportCommands.h"
#include "MainWindowIds.h"
#include "NumberInput.h"
#include "NumberSources.h"
#include "QueryScheduler.h"
#include "QuerySettings.h"
#include "RequestPacer.h"
#include "RequestWatch.h"
#include "ServiceAddress.h"
#include "ServicePushback.h"
#include "TextBetween.h"
#include "ToolTexts.h"
#include "UrlDecode.h"
#include "UrlEscape.h"
#include "WebPageAccess.h"
#include "WebPageOutcome.h"
#include "WindowCaption.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/MainThreadCalls.h"
#include "runtime/ThreadControl.h"
#include "runtime/commands/CoreCalls.h"
#include "runtime/window/WindowGates.h"
#include "units/DragDropLibrary.h"
#include "units/ListViewLibrary.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {
namespace {

using ids::Column;

using rt::call::TextArg;

// One started batch, shared by the main thread and its workers. The batch's thread is
// the scheduler's first worker; Stop reaches every worker through the flag (checked
// before each step and before each cell write), the request watch (closes every request
// in flight and ends waits for a turn) and the scheduler (no number starts any more).
struct BatchRun {
    explicit BatchRun(const QueryLimits& limits) : pacer(limits.ratePerSecond), scheduler(limits, pacer) {
        requests.SetPacer(&pacer);
    }
    std::vector<std::string> numbers; // the batch's own copy, GBK
    std::vector<bool> sendable;       // per number: held exactly and not empty
    std::atomic<int32_t> unanswered{0}; // numbers not sent, or whose requests failed
    std::string serviceAddress;
    std::atomic<bool> stopped{false}; // written on the main thread; read by the workers
    RequestPacer pacer;
    RequestWatch requests;
    QueryScheduler scheduler;
    HANDLE thread = nullptr;
};

// What the tool owns: the number array, its count, the worker handle and the running batch.
struct ToolState {
    void* numberArray = nullptr; // one-dimensional array of texts
    int32_t numberCount = 0;
    std::vector<bool> sendable; // per number of the array
    int32_t lastUnanswered = 0; // of the last batch that ended without a stop
    HANDLE worker = nullptr;
    std::shared_ptr<BatchRun> running;
    // Workers whose routine has not returned yet, stopped ones included.
    std::atomic<int32_t> liveWorkers{0};
    std::function<void()> batchEnded;
    std::optional<QueryLimits> limitsOverride; // the headless command line's
};

ToolState& Tool() {
    static ToolState state;
    return state;
}

void ReleaseNumberArray(int32_t) {
    rt::FreeArrayBlock(Tool().numberArray, rt::kTypeText);
    Tool().numberArray = nullptr;
    Tool().numberCount = 0;
}

// Element i (1-based) of the number array, with the index checks of compiled array access.
const char* NumberAt(int32_t i) {
    void* array = Tool().numberArray;
    if (i < 1)
        rt::RaiseRuntimeError(4);
    if (!array || i > rt::ArrayElementCount(array))
        rt::RaiseRuntimeError(1);
    auto* text = static_cast<const char*>(rt::ArrayPointerAt(array, i - 1));
    return text ? text : "";
}

// Start stays refused while the service address is one the tool cannot use.
void SetStartDisabled(bool disabled) {
    disabled = disabled || !ConfiguredServiceAddress(nullptr);
    rt::SetUnitProperty(ids::kWindow, ids::kStartButton, ids::kPropertyDisabled, -1, disabled ? 1 : 0);
}

// Ends a batch the way Stop does: no later unit change of it, the worker marked and its
// request in flight abandoned. Runs on the main thread.
void EndBatch(ToolState& tool) {
    if (tool.running) {
        tool.running->stopped = true;
        tool.running->requests.Cancel();
        tool.running->scheduler.Stop();
        tool.running.reset();
    }
    if (tool.worker) {
        DWORD exitCode = 0;
        dll::GetExitCodeThread(tool.worker, &exitCode);
        dll::TerminateThread(tool.worker, exitCode);
    }
}

bool StopRequested(const BatchRun& run) { return run.stopped || rt::ThreadTerminationRequested(); }

// Runs a unit change of the batch on the main thread, unless the batch was stopped.
template <class F> void ChangeUnits(BatchRun& run, F&& change) {
    rt::RunOnMainThread([&] {
        if (!run.stopped)
            change();
    });
}

// Writes a cell of the batch's list on the main thread without waiting for it, unless the
// batch was stopped by then. The worker goes on to its next request meanwhile; the batch's
// last carried call comes after every such write.
void PostCellText(const std::shared_ptr<BatchRun>& run, int32_t row, int32_t column, std::string text) {
    rt::PostToMainThread([run, row, column, text = std::move(text)] {
        if (!run->stopped)
            units::call::SetCellText(ids::ListRef(), row, column, text.c_str());
    });
}

rt::Text DecodedReply(const rt::ByteSet& body) {
    rt::Text text = rt::call::ToText(rt::Triplet::ByteSet(body.get()));
    return UrlDecode(text, true);
}

// After one of a number's requests: nothing when the reply came whole with a success
// status. Else the attempt ends there: a pushback before the number's last attempt is
// tried again later; any other failure, or a pushback on the last attempt, leaves the row
// as it is and counts the number as unanswered.
std::optional<AttemptResult> NotAnswered(BatchRun& run, bool finalAttempt) {
    const WebPageOutcome& outcome = LastWebPageOutcome();
    if (outcome.failure == WebPageFailure::None && outcome.httpStatus >= 200 && outcome.httpStatus < 300)
        return std::nullopt;
    std::optional<AttemptResult> pushback = PushbackOf(outcome);
    if (pushback && !finalAttempt)
        return pushback;
    run.unanswered.fetch_add(1);
    return pushback.value_or(AttemptResult{});
}

// One attempt at a number (see NotAnswered for the replies that end it early).
AttemptResult QueryNumber(const std::shared_ptr<BatchRun>& shared, const std::string& number, int32_t row,
                          bool finalAttempt) {
    BatchRun& run = *shared;
    // A number that cannot be held exactly is never sent as another one; an empty line is no number.
    if (!run.sendable[static_cast<size_t>(row)]) {
        if (!number.empty())
            run.unanswered.fetch_add(1);
        return {};
    }
    const std::string host = ToolTextGbk(ToolText::HttpScheme) + run.serviceAddress;
    const std::string escapedNumber = EscapeUrlValue(number);

    std::string recognitionUrl = host + ToolTextGbk(ToolText::RecognitionPath) + escapedNumber;
    rt::ByteSet recognitionBody = AccessWebPage(recognitionUrl, kMethodPost);
    if (StopRequested(run))
        return {};
    if (auto ended = NotAnswered(run, finalAttempt))
        return *ended;
    rt::Text recognition = DecodedReply(recognitionBody);
    rt::Text company =
        TextBetween(recognition, ToolTextGbk(ToolText::CompanyKey), ToolTextGbk(ToolText::CompanyTerminator), 0, false);
    PostCellText(shared, row, Column::Company, company.str());

    std::string traceUrl = host + ToolTextGbk(ToolText::TracePath) + EscapeUrlValue(company.view()) +
                           ToolTextGbk(ToolText::TraceNumberKey) + escapedNumber + ToolTextGbk(ToolText::TraceTail);
    if (StopRequested(run))
        return {};
    rt::ByteSet traceBody = AccessWebPage(traceUrl);
    if (StopRequested(run))
        return {};
    if (auto ended = NotAnswered(run, finalAttempt))
        return *ended;
    rt::Text trace = DecodedReply(traceBody);
    rt::Text message = TextBetween(trace, ToolTextGbk(ToolText::MessageKey), ToolTextGbk(ToolText::ValueTerminator), 0, false);
    if (message.view() == ToolTextGbk(ToolText::SuccessMessage)) {
        rt::Text time = TextBetween(trace, ToolTextGbk(ToolText::TimeKey), ToolTextGbk(ToolText::ValueTerminator), 0, false);
        rt::Text description =
            TextBetween(trace, ToolTextGbk(ToolText::DescriptionKey), ToolTextGbk(ToolText::ValueTerminator), 0, false);
        PostCellText(shared, row, Column::Trace, time.str() + ToolTextGbk(ToolText::Separator) + description.str());
    } else {
        PostCellText(shared, row, Column::Trace, message.str());
    }
    return {};
}

DWORD BatchRoutine(void* parameter) {
    std::unique_ptr<std::shared_ptr<BatchRun>> owned(static_cast<std::shared_ptr<BatchRun>*>(parameter));
    BatchRun& run = **owned;
    ScopedRequestWatch watch(&run.requests);

    dll::CoInitialize(nullptr);
    ChangeUnits(run, [] { SetCaption(ToolTextGbk(ToolText::CaptionRunning)); });
    int32_t startTick = rt::call::TickCount();
    ChangeUnits(run, [] { SetStartDisabled(true); });

    const auto count = static_cast<int32_t>(run.numbers.size());
    run.scheduler.Run(run.numbers.size(), [&](size_t index, int32_t, bool finalAttempt) {
        // The scheduler's other workers watch their requests with the batch's watch too.
        ScopedRequestWatch workerWatch(&run.requests);
        if (StopRequested(run))
            return AttemptResult{};
        return QueryNumber(*owned, run.numbers[index], static_cast<int32_t>(index), finalAttempt);
    });

    int32_t endTick = rt::call::TickCount();
    std::string caption = CompletionCaption(count, startTick, endTick);
    rt::RunOnMainThread([&] {
        ToolState& tool = Tool();
        if (!run.stopped) {
            tool.lastUnanswered = run.unanswered.load();
            SetCaption(caption);
            SetStartDisabled(false);
            if (tool.batchEnded)
                tool.batchEnded();
        }
        if (tool.running.get() == &run)
            tool.running.reset();
        if (tool.worker == run.thread)
            tool.worker = nullptr;
        rt::CloseThreadHandle(run.thread);
    });
    dll::CoUninitialize();
    Tool().liveWorkers.fetch_sub(1);
    rt::MainCalls().WakeWaiters();
    return 0;
}

} // namespace

void InitialiseNumbers() {
    Tool().numberArray = rt::NewEmptyArrayBlock();
    Tool().numberCount = 0;
    rt::RegisterExitRoutine(ReleaseNumberArray);
}

bool LoadNumbers(const char* fileListGbk) {
    if (ExportInProgress())
        return false;
    FilesRead load = ReadNumberFiles(SplitFileList(fileListGbk ? fileListGbk : ""));
    if (!load.refusal.empty()) {
        SetCaption(load.refusal);
        return false;
    }
    ReplaceNumberLines(load.numbers);
    if (load.numbers.inexactCount > 0)
        SetCaption(rt::Utf8ToGbk(InexactLinesText(load.numbers.inexactCount)));
    return true;
}

std::string InexactLinesText(int32_t count) {
    return std::to_string(count) + " 行单号无法原样读取，已列出但不查询";
}

void ReplaceNumbers(const std::vector<std::string>& numbersGbk) {
    NumberLines lines;
    lines.lines.reserve(numbersGbk.size());
    for (const std::string& number : numbersGbk)
        lines.lines.push_back({number, true});
    ReplaceNumberLines(lines);
}

void ReplaceNumberLines(const NumberLines& lines) {
    if (ExportInProgress())
        return;
    ToolState& tool = Tool();
    if (tool.running) {
        EndBatch(tool);
        SetCaption(ToolTextGbk(ToolText::CaptionStopped));
        SetStartDisabled(false);
    }
    const auto list = ids::ListRef();
    units::call::DeleteAllRows(list);

    std::vector<std::string_view> texts;
    texts.reserve(lines.lines.size());
    tool.sendable.assign(lines.lines.size(), false);
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        texts.push_back(lines.lines[i].gbk);
        tool.sendable[i] = NumberLines::Sendable(lines.lines[i]);
    }
    rt::FreeArrayBlock(tool.numberArray, rt::kTypeText);
    tool.numberArray = rt::NewTextArrayBlock(texts);
    if (!tool.numberArray)
        tool.numberArray = rt::NewEmptyArrayBlock();
    tool.numberCount = static_cast<int32_t>(rt::ArrayElementCount(tool.numberArray));

    for (int32_t i = 1; i <= tool.numberCount; ++i) {
        int32_t row = units::call::InsertRow(list);
        std::string sequence = std::to_string(i);
        units::call::SetCellText(list, row, Column::Sequence, sequence.c_str());
        units::call::SetCellText(list, row, Column::Number, NumberAt(i));
    }
}

bool BatchRunning() { return Tool().running != nullptr; }

void SetBatchEndedHook(std::function<void()> ended) { Tool().batchEnded = std::move(ended); }

void OverrideQueryLimits(const QueryLimits& limits) { Tool().limitsOverride = limits; }

bool WaitForWorkers(std::chrono::milliseconds timeout) {
    return rt::WaitServingCalls([] { return Tool().liveWorkers.load() == 0; }, timeout);
}

int32_t NumberCount() { return Tool().numberCount; }

int32_t UnansweredCount() { return Tool().lastUnanswered; }

const void* WorkerHandle() { return Tool().worker; }

std::optional<int64_t> OnFilesDropped(std::span<const uint64_t> args) {
    // The text arrives by address: the argument is the address of the variable holding it.
    const char* fileName = nullptr;
    if (!args.empty() && args[0] != 0)
        fileName = *reinterpret_cast<const char* const*>(static_cast<uintptr_t>(args[0]));
    LoadNumbers(fileName ? fileName : "");
    return std::nullopt;
}

std::optional<int64_t> OnWindowLoaded(std::span<const uint64_t>) {
    units::call::RegisterWindow(ids::DragDropObjectRef(), rt::GetUnitWindowHandle(ids::ListRef()));
    // A bad service address is said at once, not after the first Start.
    std::string error;
    if (!ConfiguredServiceAddress(&error)) {
        SetCaption(rt::Utf8ToGbk(error));
        SetStartDisabled(true);
    } else {
        ShowEmptyListHint();
    }
    return std::nullopt;
}

std::optional<int64_t> OnStartClicked(std::span<const uint64_t>) {
    ToolState& tool = Tool();
    if (tool.running || ExportInProgress())
        return std::nullopt;
    std::string error;
    std::optional<QueryLimits> limits = tool.limitsOverride;
    auto address = ConfiguredServiceAddress(&error);
    if (address && !limits)
        limits = StoredLimits(&error);
    if (!address || !limits) {
        SetCaption(rt::Utf8ToGbk(error));
        return std::nullopt;
    }

    auto run = std::make_shared<BatchRun>(*limits);
    run->serviceAddress = *address;
    run->numbers.reserve(static_cast<size_t>(tool.numberCount));
    for (int32_t i = 1; i <= tool.numberCount; ++i)
        run->numbers.emplace_back(NumberAt(i));
    run->sendable = tool.sendable;
    run->sendable.resize(run->numbers.size(), true);

    DWORD threadId = 0;
    tool.running = run;
    auto* parameter = new std::shared_ptr<BatchRun>(run);
    tool.liveWorkers.fetch_add(1);
    HANDLE thread = dll::CreateThread(nullptr, 0, BatchRoutine, parameter, 0, &threadId);
    if (!thread) {
        delete parameter;
        tool.liveWorkers.fetch_sub(1);
        tool.running.reset();
        return std::nullopt;
    }
    run->thread = thread;
    tool.worker = thread;
    return std::nullopt;
}

std::optional<int64_t> OnStopClicked(std::span<const uint64_t>) {
    EndBatch(Tool());
    SetCaption(ToolTextGbk(ToolText::CaptionStopped));
    SetStartDisabled(false);
    return std::nullopt;
}

std::optional<int64_t> OnWindowDestroyed(std::span<const uint64_t>) {
    EndBatch(Tool());
    return std::nullopt;
}

} // namespace app
