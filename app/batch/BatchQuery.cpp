#include "BatchQuery.h"

#include "BatchProgress.h"
#include "CompletionCaption.h"
#include "ProgressTicker.h"
#include "app/declared/DllCommands.h"
#include "app/declared/ToolTexts.h"
#include "app/query/NumberQuery.h"
#include "app/query/QueryFailure.h"
#include "app/query/QueryScheduler.h"
#include "app/query/QuerySettings.h"
#include "app/query/RequestPacer.h"
#include "app/query/RequestWatch.h"
#include "app/query/ServicePushback.h"
#include "app/results/ExportCommands.h"
#include "app/rows/CurrentList.h"
#include "app/rows/RowTable.h"
#include "app/rows/ToolHistory.h"
#include "app/view/MainWindowIds.h"
#include "app/view/RowList.h"
#include "app/view/WindowCaption.h"
#include "app/watch/BatchWatch.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/MainThreadCalls.h"
#include "runtime/ThreadControl.h"
#include "runtime/commands/CoreCalls.h"
#include "runtime/window/WindowGates.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace app {
namespace {

using rt::call::TextArg;

// One started batch, shared by the main thread and its workers. The batch's thread is
// the scheduler's first worker; Stop reaches every worker through the flag (checked
// before each step and before each cell write), the request watch (closes every request
// in flight and ends waits for a turn) and the scheduler (no number starts any more).
struct BatchRun {
    explicit BatchRun(const QueryLimits& limits) : pacer(limits.ratePerSecond), scheduler(limits, pacer) {
        requests.SetPacer(&pacer);
        // A service the batch could never reach: what is in flight ends at once.
        scheduler.SetGiveUpHook([this] { requests.Cancel(); });
    }
    // The list's numbers as the batch started: they stay readable on the workers while a
    // drop replaces the rows.
    std::shared_ptr<const ListNumbers> numbers;
    std::vector<int32_t> rows;                     // the list rows the batch asks about, in order
    std::unique_ptr<std::atomic<bool>[]> answered; // per number: its row's answer was handed out
    std::atomic<bool> reachedService{false};       // some request of the batch got through
    std::mutex connectMutex;
    std::string connectDetail; // what the last attempt that could not connect met (UTF-8)
    // Final answers that failed to connect while no request had got through: held back
    // until the batch knows whether the service is down, so that every row then says so.
    std::vector<std::pair<size_t, NumberAnswer>> heldBack;
    std::string serviceAddress;
    std::optional<BatchProgress> progress; // main thread only
    std::atomic<bool> stopped{false};      // written on the main thread; read by the workers
    RequestPacer pacer;
    RequestWatch requests;
    QueryScheduler scheduler;
    HANDLE thread = nullptr;
};

// What the batch keeps between batches: the watching rules, the worker handle and the
// running batch.
struct BatchState {
    BatchWatch watch;
    int32_t lastUnanswered = 0; // of the last batch that ended without a stop
    HANDLE worker = nullptr;
    std::shared_ptr<BatchRun> running;
    // Workers whose routine has not returned yet, stopped ones included.
    std::atomic<int32_t> liveWorkers{0};
    std::function<void()> batchEnded;
    std::function<void()> batchOver;
    std::function<void(const std::string&)> progressShown;
    std::optional<QueryLimits> limitsOverride; // the headless command line's
};

BatchState& Batch() {
    static BatchState state;
    return state;
}

// Ends a batch the way Stop does: no later unit change of it, the worker marked and its
// request in flight abandoned. Runs on the main thread.
void EndBatch(BatchState& tool) {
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

// Stopped, or given up on a service it could never reach: no answer is handed out any more.
bool StopRequested(const BatchRun& run) {
    return run.stopped || rt::ThreadTerminationRequested() || run.scheduler.unreachable();
}

// Runs a unit change of the batch on the main thread, unless the batch was stopped.
template <class F> void ChangeUnits(BatchRun& run, F&& change) {
    rt::RunOnMainThread([&] {
        if (!run.stopped)
            change();
    });
}

// Writes a row's company on the main thread without waiting for it, unless the batch was
// stopped by then. The worker goes on to its next request meanwhile; the batch's last
// carried call comes after every such write.
void PostCompany(const std::shared_ptr<BatchRun>& run, int32_t row, std::string company) {
    rt::PostToMainThread([run, row, company = std::move(company)] {
        if (!run->stopped)
            WriteRowCompany(row, company);
    });
}

// Main thread: shows how far the batch has got in the caption and to the progress hook,
// when an update is due or `always`.
void ShowProgress(BatchRun& run, bool always) {
    const int32_t tick = rt::call::TickCount();
    if (!run.progress->TakeUpdate(tick) && !always)
        return;
    SetCaption(ProgressCaption(*run.progress, tick));
    if (Batch().progressShown)
        Batch().progressShown(ProgressLine(*run.progress, tick));
}

// Writes the answer of the batch's number `index` into its row on the main thread without
// waiting, unless the batch was stopped by then.
void PostAnswer(const std::shared_ptr<BatchRun>& run, size_t index, NumberAnswer answer) {
    const int32_t row = run->rows[index];
    run->answered[index] = true;
    const bool failed = answer.status == RowStatus::Failed;
    rt::PostToMainThread([run, row, failed, answer = RowAnswer(std::move(answer))] {
        if (run->stopped)
            return;
        WriteRowAnswer(row, answer);
        run->progress->NumberEnded(failed);
    });
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One attempt at the batch's number `index`. Unless it is the number's final attempt, a
// request the service pushes back ends it there, leaving the row as it is: the scheduler
// asks again later from the first request. The final attempt writes the row whatever the
// outcome, and still reports a pushback so that the batch slows down. A number that
// cannot be held exactly is never sent as another one: its row fails without a request.
AttemptResult QueryRow(const std::shared_ptr<BatchRun>& shared, size_t index, bool final) {
    BatchRun& run = *shared;
    const int32_t row = run.rows[index];
    const std::string_view number = run.numbers->at(row);
    const int64_t askedAtMs = NowMs();
    if (!run.numbers->sendable(row) && !number.empty()) {
        NumberAnswer unsent = UnsentAnswer();
        unsent.askedAtMs = askedAtMs;
        PostAnswer(shared, index, std::move(unsent));
        return {};
    }
    std::optional<NumberAnswer> answer = QueryNumber(
        run.serviceAddress, number, [&run] { return StopRequested(run); },
        [&](const std::string& company) { PostCompany(shared, row, company); },
        [final](const WebPageOutcome& outcome) { return !final && PushbackOf(outcome).has_value(); });
    if (!answer)
        return {};
    answer->askedAtMs = askedAtMs;
    AttemptResult result = PushbackOf(answer->outcome).value_or(AttemptResult{});
    result.reached = answer->reachedService;
    result.unreachable = answer->outcome.failure == WebPageFailure::Connect;
    if (answer->reachedService)
        run.reachedService = true;
    if (result.unreachable) {
        std::lock_guard lock(run.connectMutex);
        run.connectDetail = FailureReason(answer->outcome);
        if (!answer->endedForRetry && !run.reachedService) {
            run.heldBack.emplace_back(index, std::move(*answer));
            return result;
        }
    }
    if (!answer->endedForRetry)
        PostAnswer(shared, index, std::move(*answer));
    return result;
}

// A service that answered after all: the answers held back are its rows' own.
void PostHeldBack(const std::shared_ptr<BatchRun>& shared) {
    std::vector<std::pair<size_t, NumberAnswer>> held;
    {
        std::lock_guard lock(shared->connectMutex);
        held.swap(shared->heldBack);
    }
    for (auto& [index, answer] : held)
        PostAnswer(shared, index, std::move(answer));
}

// After the batch gave up on a service it could never reach: every number whose row got
// no answer (those held back included) fails with the reason that says so (an empty number stays 空单号, one that
// cannot be held exactly keeps its own reason). One carried call writes them all: a long list
// would otherwise queue a call, and a copy of the answer, for each of its numbers at once.
void FailUnanswered(const std::shared_ptr<BatchRun>& shared) {
    BatchRun& run = *shared;
    std::string detail;
    {
        std::lock_guard lock(run.connectMutex);
        detail = run.connectDetail;
    }
    RowAnswer unreachable;
    unreachable.writesTrace = false;
    unreachable.status = RowStatus::Failed;
    unreachable.reason = rt::Utf8ToGbk(UnreachableServiceReason(run.serviceAddress, detail));
    unreachable.askedAtMs = NowMs();
    RowAnswer empty = unreachable;
    empty.status = RowStatus::EmptyNumber;
    empty.reason.clear();
    RowAnswer unsent = UnsentAnswer();
    unsent.askedAtMs = unreachable.askedAtMs;
    std::vector<size_t> unanswered;
    for (size_t index = 0; index < run.rows.size(); ++index) {
        if (!run.answered[index]) {
            run.answered[index] = true;
            unanswered.push_back(index);
        }
    }
    rt::PostToMainThread([shared, unanswered = std::move(unanswered), unreachable = std::move(unreachable),
                          empty = std::move(empty), unsent = std::move(unsent)] {
        if (shared->stopped)
            return;
        for (size_t index : unanswered) {
            const int32_t row = shared->rows[index];
            const RowAnswer& answer = shared->numbers->at(row).empty() ? empty
                                      : shared->numbers->sendable(row) ? unreachable
                                                                       : unsent;
            WriteRowAnswer(row, answer);
            shared->progress->NumberEnded(answer.status == RowStatus::Failed);
        }
    });
}

DWORD BatchRoutine(void* parameter) {
    std::unique_ptr<std::shared_ptr<BatchRun>> owned(static_cast<std::shared_ptr<BatchRun>*>(parameter));
    BatchRun& run = **owned;
    ScopedRequestWatch watch(&run.requests);

    dll::CoInitialize(nullptr);
    ChangeUnits(run, [] { SetCaption(ToolTextGbk(ToolText::CaptionRunning)); });
    int32_t startTick = rt::call::TickCount();
    ChangeUnits(run, [] { SetStartDisabled(true); });

    const auto count = static_cast<int32_t>(run.rows.size());
    {
        // Its last post is queued before the completion below, so it never follows it.
        ProgressTicker ticker(std::chrono::milliseconds(BatchProgress::kUpdateIntervalMs), [shared = *owned] {
            rt::PostToMainThread([shared] {
                if (!shared->stopped)
                    ShowProgress(*shared, false);
            });
        });
        run.scheduler.Run(run.rows.size(), [&](size_t index, int32_t, bool final) {
            // The scheduler's other workers watch their requests with the batch's watch too.
            ScopedRequestWatch workerWatch(&run.requests);
            if (StopRequested(run))
                return AttemptResult{};
            return QueryRow(*owned, index, final);
        });
    }
    if (run.scheduler.unreachable() && !run.stopped)
        FailUnanswered(*owned);
    else
        PostHeldBack(*owned);

    int32_t endTick = rt::call::TickCount();
    rt::RunOnMainThread([&] {
        BatchState& tool = Batch();
        CurrentList& list = TheList();
        if (!run.stopped) {
            ShowProgress(run, true);
            if (tool.progressShown)
                tool.progressShown("");
            tool.lastUnanswered = list.rows.count(RowStatus::Failed);
            std::string caption =
                CompletionCaption(count, startTick, endTick, tool.lastUnanswered, tool.watch.changedCount());
            // A history that stopped working during the batch says so once.
            if (auto trouble = list.history.takeTrouble())
                caption += "  " + rt::Utf8ToGbk(*trouble);
            SetCaption(caption);
            SetStartDisabled(false);
            tool.watch.notifyChanges(list.rows);
            if (tool.batchEnded)
                tool.batchEnded();
        }
        if (tool.running.get() == &run)
            tool.running.reset();
        if (tool.batchOver)
            tool.batchOver();
        if (tool.worker == run.thread)
            tool.worker = nullptr;
        rt::CloseThreadHandle(run.thread);
    });
    dll::CoUninitialize();
    Batch().liveWorkers.fetch_sub(1);
    rt::MainCalls().WakeWaiters();
    return 0;
}

} // namespace

void SetStartDisabled(bool disabled) {
    disabled = disabled || !ConfiguredServiceAddress();
    rt::SetUnitProperty(ids::kWindow, ids::kStartButton, ids::kPropertyDisabled, -1, disabled ? 1 : 0);
}

BatchWatch& Watch() { return Batch().watch; }

bool BatchRunning() { return Batch().running != nullptr; }

void SetBatchEndedHook(std::function<void()> ended) { Batch().batchEnded = std::move(ended); }

void SetBatchOverHook(std::function<void()> over) { Batch().batchOver = std::move(over); }

void SetBatchProgressHook(std::function<void(const std::string&)> shown) { Batch().progressShown = std::move(shown); }

void OverrideQueryLimits(const QueryLimits& limits) { Batch().limitsOverride = limits; }

bool WaitForWorkers(std::chrono::milliseconds timeout) {
    return rt::WaitServingCalls([] { return Batch().liveWorkers.load() == 0; }, timeout);
}

void WriteRowCompany(int32_t row, std::string_view companyGbk) {
    TheList().rows.setCompany(row, companyGbk);
    ShowCompany(TheList().rows, row);
}

void WriteRowAnswer(int32_t row, const RowAnswer& answer) {
    BatchState& tool = Batch();
    CurrentList& list = TheList();
    if (row < 0 || row >= list.rows.size())
        return;
    RowTable& rows = list.rows;
    // A failed row whose trace cell still holds an earlier answer keeps it, and its reason
    // says when that answer came: it is not today's.
    std::optional<RowAnswer> marked;
    if (!answer.writesTrace && answer.status == RowStatus::Failed && rows.tracedAtMs(row) != 0 &&
        !rows.traceCell(row).empty()) {
        marked = answer;
        marked->reason =
            rt::Utf8ToGbk(OldTraceNote(static_cast<std::time_t>(rows.tracedAtMs(row) / 1000))) + answer.reason;
    }
    std::optional<RowAnswer> watched;
    const RowAnswer& written = tool.watch.apply(row, marked ? *marked : answer, watched);
    rows.setAnswer(row, written);
    ShowAnswer(rows, row, written.writesTrace, tool.watch.changedFrom(row));
    list.history.recordAnswer(rows, row);
}

int32_t UnansweredCount() { return Batch().lastUnanswered; }

const void* WorkerHandle() { return Batch().worker; }

bool StartBatch(const std::vector<int32_t>& rows) {
    BatchState& tool = Batch();
    CurrentList& list = TheList();
    if (tool.running || ExportInProgress())
        return false;
    auto address = ConfiguredServiceAddress();
    if (!address) {
        SetCaption(rt::Utf8ToGbk(address.message()));
        return false;
    }
    auto limits = tool.limitsOverride ? rt::Result<QueryLimits>(*tool.limitsOverride) : StoredLimits();
    if (!limits) {
        SetCaption(rt::Utf8ToGbk(limits.message()));
        return false;
    }

    auto run = std::make_shared<BatchRun>(*limits);
    run->serviceAddress = *address;
    run->numbers = list.rows.numbers();
    run->rows.reserve(rows.size());
    for (int32_t row : rows)
        if (row >= 0 && row < list.rows.size())
            run->rows.push_back(row);
    run->progress.emplace(static_cast<int32_t>(run->rows.size()), rt::call::TickCount());
    run->answered = std::make_unique<std::atomic<bool>[]>(run->rows.size());
    // The previous queries are read before this batch records any answer.
    auto unmarked = tool.watch.begin(list.rows, run->rows, list.history);
    if (!unmarked) {
        SetCaption(rt::Utf8ToGbk(unmarked.message()));
        return false;
    }
    for (int32_t row : *unmarked)
        ShowAnswer(list.rows, row, false);

    DWORD threadId = 0;
    tool.running = run;
    auto* parameter = new std::shared_ptr<BatchRun>(run);
    tool.liveWorkers.fetch_add(1);
    HANDLE thread = dll::CreateThread(nullptr, 0, BatchRoutine, parameter, 0, &threadId);
    if (!thread) {
        delete parameter;
        tool.liveWorkers.fetch_sub(1);
        tool.running.reset();
        return false;
    }
    run->thread = thread;
    tool.worker = thread;
    return true;
}

void StopBatch() {
    EndBatch(Batch());
    SetCaption(ToolTextGbk(ToolText::CaptionStopped));
    SetStartDisabled(false);
}

void AbandonBatch() { EndBatch(Batch()); }

} // namespace app
