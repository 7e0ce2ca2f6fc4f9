/*
 * Stores a list's rows compactly. ListNumbers joins every number into one string with end offsets.
 * SharedTexts turns repeated company, message and reason texts into small ids. Each row's trace
 * cell and entries share one packed block written by PackTexts and read by PackedText. Returned
 * views last only until the row is rewritten or the table replaced.
 */
#include "RowTable.h"

#include <algorithm>
#include <cstring>

namespace app {
namespace {

// A row's trace block: uint32 text count, then per text its uint32 length and its bytes.
// Text 0 is the trace cell, text 1 the newest entry's time; texts 2 and 3, 4 and 5... are the
// entries' times and descriptions.
uint32_t Load(const char* at) {
    // memcpy reads the four bytes without needing alignment, since a length inside a block follows
    // text bytes at any offset.
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

std::unique_ptr<char[]> PackTexts(const std::vector<std::string_view>& texts) {
    // Example: texts "ab" and "" need 4 + (4+2) + (4+0) = 14 bytes.
    size_t size = 4;
    for (std::string_view text : texts)
        size += 4 + text.size();
    std::unique_ptr<char[]> block(new char[size]);
    char* to = block.get();
    auto store = [&](uint32_t v) {
        std::memcpy(to, &v, 4);
        to += 4;
    };
    store(static_cast<uint32_t>(texts.size()));
    for (std::string_view text : texts) {
        store(static_cast<uint32_t>(text.size()));
        // An empty view may have a null data pointer, so its copy is skipped and only its zero
        // length is stored.
        if (!text.empty())
            std::memcpy(to, text.data(), text.size());
        to += text.size();
    }
    return block;
}

uint32_t PackedCount(const char* block) { return block ? Load(block) : 0; }

std::string_view PackedText(const char* block, uint32_t index) {
    if (index >= PackedCount(block))
        return {};
    const char* at = block + 4;
    // Reaching text k walks past every earlier text, since no offsets are stored.
    for (uint32_t i = 0; i < index; ++i)
        at += 4 + Load(at);
    return {at + 4, Load(at)};
}

size_t PackedSize(const char* block) {
    if (!block)
        return 0;
    const char* at = block + 4;
    for (uint32_t i = 0, n = Load(block); i < n; ++i)
        at += 4 + Load(at);
    return static_cast<size_t>(at - block);
}

} // namespace

// --- ListNumbers -------------------------------------------------------------------------

ListNumbers::ListNumbers(const NumberLines& lines) {
    size_t total = 0;
    for (const NumberLine& line : lines.lines)
        total += line.gbk.size();
    bytes_.reserve(total);
    ends_.reserve(lines.lines.size());
    sendable_.reserve(lines.lines.size());
    for (const NumberLine& line : lines.lines) {
        bytes_ += line.gbk;
        // Row i spans from ends_[i-1] (0 for the first row) to ends_[i]. For "12" and "345", ends_
        // is {2, 5} and row 1 is bytes 2 to 5.
        ends_.push_back(bytes_.size());
        sendable_.push_back(NumberLines::Sendable(line));
    }
}

std::string_view ListNumbers::at(int32_t row) const {
    if (row < 0 || row >= size())
        return {};
    const auto i = static_cast<size_t>(row);
    const size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(start, ends_[i] - start);
}

bool ListNumbers::sendable(int32_t row) const {
    return row >= 0 && row < size() && sendable_[static_cast<size_t>(row)];
}

size_t ListNumbers::heapBytes() const {
    return bytes_.capacity() + ends_.capacity() * sizeof(size_t) + sendable_.capacity() / 8;
}

// --- RowTable ----------------------------------------------------------------------------

RowTable::SharedTexts::SharedTexts() {
    // Slot 0 holds the empty text, so id 0, the Row default, reads as empty.
    texts_.emplace_back();
    ids_.emplace(texts_.front(), 0);
}

int32_t RowTable::SharedTexts::idOf(std::string_view text) {
    if (auto found = ids_.find(text); found != ids_.end())
        return found->second;
    const auto id = static_cast<int32_t>(texts_.size());
    // The map key views the string stored in the deque, which stays in place as more texts are
    // added, so the key never dangles.
    ids_.emplace(texts_.emplace_back(text), id);
    return id;
}

size_t RowTable::SharedTexts::heapBytes() const {
    // Map nodes are estimated as a view plus two pointers each. Strings of 15 bytes or fewer are
    // counted as held inline.
    size_t bytes = ids_.size() * (sizeof(std::string_view) + 2 * sizeof(void*));
    for (const std::string& text : texts_)
        bytes += sizeof(std::string) + (text.capacity() > 15 ? text.capacity() : 0);
    return bytes;
}

// Even an empty table has a numbers block, so size() and number() never see a null pointer.
RowTable::RowTable() : numbers_(std::make_shared<const ListNumbers>(NumberLines{})) {}

void RowTable::replace(const NumberLines& lines) {
    // A new block is made rather than the old one changed, so a batch still holding the old shared
    // pointer keeps reading its own numbers.
    numbers_ = std::make_shared<const ListNumbers>(lines);
    rows_.clear();
    rows_.shrink_to_fit();
    rows_.resize(lines.lines.size());
    companies_ = {};
    messages_ = {};
    reasons_ = {};
}

const RowTable::Row* RowTable::rowAt(int32_t row) const {
    return row >= 0 && static_cast<size_t>(row) < rows_.size() ? &rows_[static_cast<size_t>(row)] : nullptr;
}

RowTable::Row* RowTable::rowAt(int32_t row) {
    return row >= 0 && static_cast<size_t>(row) < rows_.size() ? &rows_[static_cast<size_t>(row)] : nullptr;
}

std::string_view RowTable::company(int32_t row) const {
    const Row* r = rowAt(row);
    return r ? companies_.at(r->company) : std::string_view();
}

std::string_view RowTable::traceCell(int32_t row) const {
    const Row* r = rowAt(row);
    return r ? PackedText(r->trace.get(), 0) : std::string_view();
}

std::string_view RowTable::message(int32_t row) const {
    const Row* r = rowAt(row);
    return r ? messages_.at(r->message) : std::string_view();
}

RowStatus RowTable::status(int32_t row) const {
    const Row* r = rowAt(row);
    return r ? r->status : RowStatus::NotQueried;
}

std::string_view RowTable::reason(int32_t row) const {
    const Row* r = rowAt(row);
    return r ? reasons_.at(r->reason) : std::string_view();
}

int64_t RowTable::askedAtMs(int32_t row) const {
    const Row* r = rowAt(row);
    return r ? r->askedAtMs : 0;
}

int64_t RowTable::tracedAtMs(int32_t row) const {
    const Row* r = rowAt(row);
    return r ? r->tracedAtMs : 0;
}

std::string_view RowTable::latestTraceTime(int32_t row) const {
    const Row* r = rowAt(row);
    return r ? PackedText(r->trace.get(), 1) : std::string_view();
}

int32_t RowTable::traceEntryCount(int32_t row) const {
    const Row* r = rowAt(row);
    const uint32_t texts = r ? PackedCount(r->trace.get()) : 0;
    // Texts 0 and 1 are the cell and the latest time, and each entry adds two. For example, 6
    // texts hold 2 entries.
    return texts > 2 ? static_cast<int32_t>((texts - 2) / 2) : 0;
}

std::vector<TraceEntry> RowTable::trace(int32_t row) const {
    std::vector<TraceEntry> entries;
    const Row* r = rowAt(row);
    // count is 0 for a missing row, so r is dereferenced only when it exists.
    const int32_t count = traceEntryCount(row);
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const auto at = static_cast<uint32_t>(2 + 2 * i);
        entries.push_back(
            {std::string(PackedText(r->trace.get(), at)), std::string(PackedText(r->trace.get(), at + 1))});
    }
    return entries;
}

int32_t RowTable::count(RowStatus status) const {
    return static_cast<int32_t>(
        std::count_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.status == status; }));
}

void RowTable::setCompany(int32_t row, std::string_view companyGbk) {
    if (Row* r = rowAt(row))
        r->company = companies_.idOf(companyGbk);
}

void RowTable::setAnswer(int32_t row, const RowAnswer& answer) {
    Row* r = rowAt(row);
    if (!r)
        return;
    if (answer.writesTrace) {
        r->message = messages_.idOf(answer.message);
        // The latest time is the first entry's when there are entries, else latestEntryTime, for
        // answers restored without entries.
        const std::string_view latest = answer.entries.empty() ? answer.latestEntryTime : answer.entries.front().time;
        // With nothing to store, the block is freed, and readers then see an empty cell, an empty
        // time and no entries.
        if (answer.trace.empty() && latest.empty() && answer.entries.empty()) {
            r->trace.reset();
        } else {
            std::vector<std::string_view> texts{answer.trace, latest};
            for (const TraceEntry& entry : answer.entries) {
                texts.push_back(entry.time);
                texts.push_back(entry.description);
            }
            r->trace = PackTexts(texts);
        }
        // tracedAtMs moves only when a trace reply wrote the row, while askedAtMs below moves on
        // every answer.
        r->tracedAtMs = answer.askedAtMs;
    }
    r->status = answer.status;
    // Status and reason are replaced even when writesTrace is false, so such an answer updates
    // them but keeps the old trace.
    r->reason = reasons_.idOf(answer.reason);
    r->askedAtMs = answer.askedAtMs;
}

size_t RowTable::heapBytes() const {
    // Each row's packed block is counted at its walked size, on top of the numbers block, the row
    // slots and the three text pools.
    size_t bytes = numbers_->heapBytes() + rows_.capacity() * sizeof(Row);
    for (const Row& r : rows_)
        bytes += PackedSize(r.trace.get());
    return bytes + companies_.heapBytes() + messages_.heapBytes() + reasons_.heapBytes();
}

} // namespace app
