// The store's records and reads: restore, resume, the accumulated trace, previous queries.

#include "HistoryFixture.h"

#include "runtime/Gbk.h"
#include "support/WaitUntil.h"

namespace history_test {
namespace {

using history::TraceEntry;

constexpr int32_t kInTransit = 3;
constexpr int32_t kFailed = 7;

class HistoryStoreTest : public HistoryBackendTest {};
HISTORY_ON_EVERY_BACKEND(HistoryStoreTest);

history::QueryResult Failure(int64_t askedAtMs) {
    history::QueryResult result;
    result.askedAtMs = askedAtMs;
    result.status = kFailed;
    result.reason = rt::Gbk("连接失败");
    return result;
}

TEST_P(HistoryStoreTest, RestoresTheLastListOfThisDesktopWithEachRowsLatestQuery) {
    const std::string chinese = rt::Gbk("2026-12-13 10:00:00 快件已到达【杭州转运中心】");
    {
        auto store = Open(Where(), "desk-1");
        ASSERT_TRUE(store);
        auto older = store->RecordList({"/tmp/old.txt"}, {"OLD1"}, {});
        store->RecordQuery(older, 0, "OLD1", Answer(1000, kInTransit, "old"), {});
        // The last row is a stand-in for a line that could not be read exactly.
        auto list = store->RecordList({"/tmp/单号.txt", "/tmp/b.xlsx"}, {"P1", rt::Gbk("P2?"), "P3"}, {2});
        store->RecordQuery(list, 0, "P1", Failure(2000), {});
        store->RecordQuery(list, 0, "P1", Answer(3000, kInTransit, chinese), {});
        store->RecordQuery(list, 1, rt::Gbk("P2?"), Failure(2500), {});
        // Another desktop's later list is not this desktop's last one.
        auto other = Open(Where(), "desk-2");
        ASSERT_TRUE(other);
        other->RecordList({"/tmp/other.txt"}, {"X1"}, {});
        other->Flush();
    }
    auto store = Open(Where(), "desk-1");
    ASSERT_TRUE(store);
    auto restored = store->LastList();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->sources, (std::vector<std::string>{"/tmp/单号.txt", "/tmp/b.xlsx"}));
    ASSERT_EQ(restored->rows.size(), 3u);
    EXPECT_EQ(restored->rows[0].number, "P1");
    ASSERT_TRUE(restored->rows[0].latest);
    EXPECT_EQ(restored->rows[0].latest->askedAtMs, 3000);
    EXPECT_TRUE(restored->rows[0].latest->answered);
    EXPECT_EQ(restored->rows[0].latest->status, kInTransit);
    EXPECT_EQ(restored->rows[0].latest->traceCell, chinese);
    EXPECT_EQ(restored->rows[0].latest->latestEntryTime, "2026-12-13 10:00:00");
    EXPECT_EQ(restored->rows[0].latest->company, "sim");
    EXPECT_EQ(restored->rows[1].number, rt::Gbk("P2?"));
    ASSERT_TRUE(restored->rows[1].latest);
    EXPECT_FALSE(restored->rows[1].latest->answered);
    EXPECT_EQ(restored->rows[1].latest->reason, rt::Gbk("连接失败"));
    EXPECT_EQ(restored->rows[2].number, "P3");
    EXPECT_FALSE(restored->rows[2].latest);
    // Whether a row may be sent comes back with the list, asked about or not.
    EXPECT_TRUE(restored->rows[0].sendable);
    EXPECT_TRUE(restored->rows[1].sendable);
    EXPECT_FALSE(restored->rows[2].sendable);

    // Resume asks again what has no answer: the failed row and the one never asked.
    EXPECT_EQ(store->UnansweredRows(restored->listId), (std::vector<int32_t>{1, 2}));
    auto otherDesk = Open(Where(), "desk-2");
    ASSERT_TRUE(otherDesk);
    auto theirs = otherDesk->LastList();
    ASSERT_TRUE(theirs);
    ASSERT_EQ(theirs->rows.size(), 1u);
    EXPECT_EQ(theirs->rows[0].number, "X1");
}

TEST_P(HistoryStoreTest, ANewDesktopHasNoLastList) {
    auto store = Open(Where(), "desk-new");
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->LastList());
    EXPECT_TRUE(store->Trace("P1").empty());
}

TEST_P(HistoryStoreTest, TraceEntriesAccumulateOnceNewestFirstAndReadsSeeWhatWasJustRecorded) {
    auto store = Open(Where());
    ASSERT_TRUE(store);
    const TraceEntry picked{"2026-12-11 08:00:00", rt::Gbk("已揽收")};
    const TraceEntry moving{"2026-12-12 09:00:00", rt::Gbk("运输中")};
    const TraceEntry arrived{"2026-12-13 10:00:00", rt::Gbk("已到达")};
    auto list = store->RecordList({"a.txt"}, {"P1", "P2"}, {});
    store->RecordQuery(list, 0, "P1", Answer(1000, kInTransit, "x"), {moving, picked});
    store->RecordQuery(list, 1, "P2", Answer(1100, kInTransit, "y"), {picked});
    store->RecordQuery(list, 0, "P1", Answer(2000, kInTransit, "x"), {arrived, moving, picked});
    // No flush: a read comes after the records queued before it.
    auto entries = store->Trace("P1");
    ASSERT_EQ(entries.size(), 3u) << store->TakeUnavailableReason().value_or("");
    EXPECT_EQ(entries[0].time, arrived.time);
    EXPECT_EQ(entries[0].description, arrived.description);
    EXPECT_EQ(entries[0].firstSeenMs, 2000);
    EXPECT_EQ(entries[1].description, moving.description);
    EXPECT_EQ(entries[1].firstSeenMs, 1000);
    EXPECT_EQ(entries[2].description, picked.description);
    EXPECT_EQ(store->Trace("P2").size(), 1u);
}

TEST_P(HistoryStoreTest, AnEntryThatManyQueriesOfOneCommitCarryKeepsTheEarliestQuerysTime) {
    auto store = Open(Where());
    ASSERT_TRUE(store);
    auto list = store->RecordList({"a.txt"}, {"P1"}, {});
    // Enough queries and entries in one commit that their order is not a small sort's.
    std::vector<TraceEntry> entries;
    for (int day = 10; day < 18; ++day)
        entries.push_back({"2026-12-" + std::to_string(day) + " 08:00:00", "step"});
    for (int64_t askedAt = 1000; askedAt < 1040; ++askedAt)
        store->RecordQuery(list, 0, "P1", Answer(askedAt, kInTransit, "x"), entries);
    auto stored = store->Trace("P1");
    ASSERT_EQ(stored.size(), entries.size()) << store->TakeUnavailableReason().value_or("");
    for (const auto& entry : stored)
        EXPECT_EQ(entry.firstSeenMs, 1000) << entry.time;
}

TEST_P(HistoryStoreTest, PreviousQueriesAnswerEachNumbersLatestAnsweredQueryFromAnyList) {
    auto store = Open(Where());
    ASSERT_TRUE(store);
    auto first = store->RecordList({"a.txt"}, {"P1"}, {});
    store->RecordQuery(first, 0, "P1", Answer(1000, kInTransit, "first"), {});
    auto second = store->RecordList({"b.txt"}, {"Q", "P1"}, {});
    store->RecordQuery(second, 0, "Q", Answer(2000, kInTransit, "moving"), {});
    // A failed query says nothing about the parcel: the answer before it stays the latest.
    store->RecordQuery(second, 1, "P1", Failure(3000), {});
    store->RecordQuery(second, 0, "Q", Answer(4000, kInTransit, "later"), {});
    std::vector<std::string> numbers = {"P1", "NEVER", "P1", "Q"};
    auto previous = store->PreviousQueries(numbers);
    // Only the numbers with a previous answer, in the order given.
    ASSERT_EQ(previous.size(), 3u);
    EXPECT_EQ(previous[0].first, 0u);
    EXPECT_EQ(previous[0].second.askedAtMs, 1000);
    EXPECT_EQ(previous[0].second.status, kInTransit);
    EXPECT_EQ(previous[1].first, 2u);
    EXPECT_EQ(previous[1].second.askedAtMs, 1000);
    EXPECT_EQ(previous[2].first, 3u);
    EXPECT_EQ(previous[2].second.askedAtMs, 4000);
}

TEST_P(HistoryStoreTest, RecordsAreCommittedWithoutBeingAskedFor) {
    auto store = Open(Where());
    ASSERT_TRUE(store);
    auto list = store->RecordList({"a.txt"}, {"P1"}, {});
    store->RecordQuery(list, 0, "P1", Answer(1000, kInTransit, "x"), {});
    Peek peek(Where());
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] { return peek.Scalar("SELECT COUNT(*) FROM number_query").toInt() == 1; }, std::chrono::seconds(10)))
        << peek.LastError();
}

TEST_P(HistoryStoreTest, EveryDesktopSeesTheEntriesAnyDesktopStored) {
    auto mine = Open(Where(), "desk-1");
    auto theirs = Open(Where(), "desk-2");
    ASSERT_TRUE(mine && theirs);
    auto myList = mine->RecordList({"a.txt"}, {"P1"}, {});
    auto theirList = theirs->RecordList({"b.txt"}, {"P1"}, {});
    mine->RecordQuery(myList, 0, "P1", Answer(1000, kInTransit, "x"), {{"2026-12-11 08:00:00", "picked up"}});
    mine->Flush();
    theirs->RecordQuery(theirList, 0, "P1", Answer(2000, kInTransit, "y"),
                        {{"2026-12-12 09:00:00", "in transit"}, {"2026-12-11 08:00:00", "picked up"}});
    theirs->Flush();
    auto entries = mine->Trace("P1");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].description, "in transit");
    EXPECT_EQ(entries[1].description, "picked up");
    EXPECT_EQ(entries[1].firstSeenMs, 1000);
}

} // namespace
} // namespace history_test
