/*
 * Maps a unit's event to the handler bound in the window's records and calls it. FindHandler
 * resolves the window, the unit's record, any shared-bindings chain and the handler offset, and
 * records the raising unit as the event's source when a handler is found. RaiseCompact and
 * RaiseTyped pack the record's arguments into 64-bit slots, call the handler, reset the source to
 * (0, 0) and copy any result back into the record. Raise builds a compact record from plain
 * one-word arguments and returns what RaiseCompact left in it.
 */
#include "EventDispatch.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"
#include "runtime/window/QtWindowSystem.h"
#include "runtime/window/WindowList.h"

#include <algorithm>
#include <vector>

namespace rt {
namespace {

// The message is converted from UTF-8 to GBK before it is reported; being noreturn, callers need
// no value after calling it.
[[noreturn]] void Fail(const char* messageUtf8) { ShowRuntimeError(Gbk(messageUtf8), 0); }

// The handler entry of a template handler offset; null for none or one outside the table.
EventHandler HandlerAt(int32_t offset) {
    const ProgramDescription* program = RuntimeApp::Instance().program;
    // Null for a negative offset, no program, no handler table, or an offset at or past the count;
    // with handlerCount 10, offset 10 gives null.
    if (offset < 0 || !program || !program->handlers || static_cast<uint32_t>(offset) >= program->handlerCount)
        return nullptr;
    return program->handlers[offset];
}

// One handler argument of the typed form.
uint64_t TypedSlot(const TypedEventArgument& a) {
    // The slot holds the address of the value inside the caller's TypedEventRecord, so the handler
    // reads and writes the record itself.
    if (a.flags & TypedEventArgument::kPassAddress)
        return reinterpret_cast<uintptr_t>(&a.value);
    // Two-word arguments and menus pass all 64 bits unchanged, whatever their type.
    if ((a.flags & TypedEventArgument::kPassTwoWords) || a.type == kTypeMenu)
        return a.value;
    switch (a.type) {
    case kTypeByte:
        // Only the low byte survives; 0x1FF becomes 0xFF.
        return a.value & 0xFF;
    case kTypeShort:
        // Sign-extended to 32 bits, then zero-extended to the slot: 0xFFFF becomes
        // 0x00000000FFFFFFFF.
        return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(a.value & 0xFFFF)));
    case kTypeDateTime:
    case kTypeLong:
    case kTypeDouble:
    case kTypeTwoWord:
    case kTypeText: // addresses are whole native pointers
    case kTypeByteSet:
    case kTypeSubPointer:
        return a.value;
    default:
        // Any other one-word type keeps only its low 32 bits, zero-extended.
        return static_cast<uint32_t>(a.value);
    }
}

} // namespace

EventHandler EventDispatcher::FindHandler(uint32_t windowId, uint32_t unitId, int32_t eventIndex) {
    // 1.
    if (RuntimeApp::Instance().eventSuspension.load() >= 1)
        return nullptr;
    // 2.
    WindowEntry* entry = windows_.find(windowId);
    if (!entry)
        Fail("未找到引发事件的窗口");
    // A loaded window is searched in its working copy, so changes made to the live records also
    // change which handler is found; otherwise the template's records are used.
    std::vector<TemplateRecord>& records = entry->live ? entry->live->records() : entry->model.records;
    // 3.
    auto indexOf = [&](uint32_t id) -> int32_t {
        // Unit 0 and the window record id both name record 0; with no records they give -1 and the
        // lookup fails.
        if (id == 0 || id == kWindowRecordId)
            return records.empty() ? -1 : 0;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].id == id)
                return static_cast<int32_t>(i);
        return -1;
    };
    int32_t index = indexOf(unitId);
    if (index < 0)
        Fail("未找到引发事件的窗口组件");
    // 4. Shared bindings; a chain longer than the record count is a loop and ends there.
    for (size_t hops = 0; hops < records.size(); ++hops) {
        const UnitRecord* unit = records[static_cast<size_t>(index)].unit();
        if (!unit || unit->sharedBindingsId() == 0)
            break;
        int32_t shared = indexOf(unit->sharedBindingsId());
        // A missing target, a self-reference, a menu item or a different data type ends the chain,
        // and the current record's bindings are kept.
        if (shared < 0 || shared == index || records[static_cast<size_t>(shared)].isMenuItem() ||
            records[static_cast<size_t>(shared)].unit()->dataType != unit->dataType)
            break;
        index = shared;
    }
    const TemplateRecord& record = records[static_cast<size_t>(index)];
    // 5.
    uint32_t dataType = record.isMenuItem() ? record.menuItem()->dataType : record.unit()->dataType;
    const DataTypeDescriptor* descriptor = QtWindowSystem::Get().Descriptor(dataType);
    if (!descriptor || !(descriptor->flags & (typeflag::kWindowUnit | typeflag::kMenu)))
        Fail("引发事件的窗口组件无效");
    // 6-7.
    int32_t offset = record.isMenuItem() ? record.menuItem()->handlerOffset : record.unit()->handlerFor(eventIndex);
    EventHandler handler = HandlerAt(offset);
    // The source is the unit that raised the event, not the record whose bindings were borrowed;
    // it is set only when a handler exists.
    if (handler) {
        sourceWindow_ = windowId;
        sourceUnit_ = unitId;
    }
    return handler;
}

int32_t EventDispatcher::RaiseCompact(CompactEventRecord& record) {
    EventHandler handler = FindHandler(record.windowId, record.unitId, record.eventIndex);
    if (!handler)
        return 0;
    uint64_t words[5];
    // A negative count gives no arguments, and a count of 9 passes only the first 5.
    size_t n = static_cast<size_t>(std::clamp(record.argumentCount, 0, 5));
    for (size_t i = 0; i < n; ++i)
        words[i] = static_cast<uint32_t>(record.arguments[i]);
    std::optional<int64_t> result = handler(std::span<const uint64_t>(words, n));
    // Cleared once the handler returns, so the source is only set while a handler runs.
    sourceWindow_ = sourceUnit_ = 0;
    if (result) {
        record.resultPresent = 1;
        // Only the low 32 bits of the handler's result are kept.
        record.result = static_cast<int32_t>(*result);
    }
    // Answers 1 whenever a handler ran, whether or not it gave a result.
    return 1;
}

int32_t EventDispatcher::RaiseTyped(TypedEventRecord& record) {
    EventHandler handler = FindHandler(record.windowId, record.unitId, record.eventIndex);
    if (!handler)
        return 0;
    uint64_t words[12];
    // The typed form carries up to 12 arguments; any beyond that are not passed.
    size_t n = static_cast<size_t>(std::clamp(record.argumentCount, 0, 12));
    for (size_t i = 0; i < n; ++i)
        words[i] = TypedSlot(record.arguments[i]);
    std::optional<int64_t> result = handler(std::span<const uint64_t>(words, n));
    sourceWindow_ = sourceUnit_ = 0;
    if (result) {
        record.resultPresent = 1;
        // The typed form keeps the full 64-bit result.
        record.result = static_cast<uint64_t>(*result);
    }
    return 1;
}

std::optional<int32_t> EventDispatcher::Raise(uint32_t windowId, uint32_t unitId, int32_t eventIndex,
                                              std::initializer_list<int32_t> args) {
    CompactEventRecord record;
    record.windowId = windowId;
    record.unitId = unitId;
    record.eventIndex = eventIndex;
    // Arguments after the fifth are dropped.
    for (int32_t a : args)
        if (record.argumentCount < 5)
            record.arguments[record.argumentCount++] = a;
    RaiseCompact(record);
    // Only a handler's result sets resultPresent here, so a missing handler and a handler without
    // a result both give nullopt.
    if (!record.resultPresent)
        return std::nullopt;
    return record.result;
}

} // namespace rt
