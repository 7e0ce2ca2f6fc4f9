/*
 * Parses the stored window template and window type data into their in-memory models, failing with
 * the first error instead of reading past the end. ReadWindowTemplate reads the window table and
 * then hands one ByteReader, positioned at each window record in turn, to ReadWindowRecord, which
 * cuts out that window's record block. ReadRecordBlock gives each record its own reader over
 * exactly its size bytes and picks the menu item or unit reader by the record id. Error messages
 * gain a prefix on the way out, so they read window, record, then field. Because ByteReader
 * failures are sticky, the field readers issue a run of reads and check only once.
 */
#include "runtime/template/TemplateReader.h"

#include "runtime/template/ByteReader.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace rt {
namespace {

// Formats ids as eight upper-case hex digits for error messages; e.g. 26 gives "0x0000001A". The
// 16-byte buffer holds those 10 characters and the NUL.
std::string Hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", value);
    return buffer;
}

// Returns the first duplicate in ids, if any.
bool FindDuplicate(std::vector<uint32_t> ids, uint32_t& duplicate) {
    // ids is taken by value, so this sort leaves the caller's order untouched, and the records
    // keep that order. After sorting, equal ids sit side by side, so the first adjacent pair is
    // the smallest repeated id.
    std::sort(ids.begin(), ids.end());
    auto it = std::adjacent_find(ids.begin(), ids.end());
    if (it == ids.end())
        return false;
    duplicate = *it;
    return true;
}

// Record readers rely on the reader being sticky: after the first failure every
// read fails and counts stay 0, so one check at the end suffices.
bool ReadUnitRecord(ByteReader& r, UnitRecord& unit) {
    // Counts start at 0 so that, if an earlier read has failed, resize makes empty lists and the
    // loops below do nothing.
    uint32_t childCount = 0, pointerSize = 0, eventCount = 0;
    r.readU32(unit.dataType, "data type id");
    r.readWords(unit.reserved1, "reserved words");
    r.readZeroTerminated(unit.name, "name");
    r.readZeroTerminated(unit.comment, "comment");
    r.readU32(unit.windowObjectSlot, "window object slot");
    r.readI32(unit.left, "left");
    r.readI32(unit.top, "top");
    r.readI32(unit.width, "width");
    r.readI32(unit.height, "height");
    r.readU32(unit.cursorSlot, "cursor handle slot");
    r.readU32(unit.parentId, "parent unit id");
    // With element size 4, readCount rejects a child count the remaining bytes cannot hold, so
    // resize is never asked for more ids than the record has room for; e.g. 12 bytes left and a
    // count of 4 fails.
    r.readCount(childCount, 4, "child count");
    unit.childIds.resize(childCount);
    for (uint32_t& child : unit.childIds)
        r.readU32(child, "child unit id");
    // The mouse pointer is a byte count followed by that many bytes, the same form the writer
    // produces with countedBlock.
    r.readCount(pointerSize, 1, "mouse pointer length");
    r.readBytes(pointerSize, unit.mousePointer, "mouse pointer data");
    r.readZeroTerminated(unit.tag, "tag");
    r.readU32(unit.reserved14, "reserved word");
    r.readU32(unit.flags, "flags");
    r.readU32(unit.reserved16, "reserved word");
    // Each event binding takes 8 bytes: an event index and a handler offset.
    r.readCount(eventCount, 8, "event binding count");
    unit.events.resize(eventCount);
    for (EventBinding& binding : unit.events) {
        r.readI32(binding.eventIndex, "event index");
        r.readI32(binding.handlerOffset, "handler offset");
    }
    r.readWords(unit.reserved19, "reserved words");
    // Returning here keeps a record that failed partway from taking the bytes after its last good
    // field as type data.
    if (r.failed())
        return false;
    // Everything after the fixed fields, up to the record's end, is the type's property image. So
    // a unit record never has leftover bytes, and its type data may be empty.
    std::span<const std::byte> typeData = r.rest();
    unit.typeData.assign(typeData.begin(), typeData.end());
    return true;
}

bool ReadMenuItemRecord(ByteReader& r, MenuItemRecord& item) {
    r.readU32(item.dataType, "data type id");
    r.readWords(item.reserved1, "reserved words");
    r.readZeroTerminated(item.name, "name");
    r.readZeroTerminated(item.comment, "comment");
    r.readI32(item.shortcut, "shortcut key");
    r.readI32(item.level, "level");
    r.readU32(item.flags, "flags");
    r.readZeroTerminated(item.caption, "caption");
    r.readI32(item.handlerOffset, "handler offset");
    r.readWords(item.reserved9, "reserved words");
    if (r.failed())
        return false;
    // A menu item has no open-ended tail, so any byte left inside the record's size is an error;
    // fail records it and returns false.
    if (!r.atEnd())
        return r.fail("menu item", std::to_string(r.remaining()) + " bytes after the last field");
    return true;
}

// The record block: c ids, c offsets, then the records the offsets point at.
bool ReadRecordBlock(std::span<const std::byte> block, uint32_t count, TemplateWindow& window, std::string& error) {
    ByteReader r(block);
    // Record 0 must be the window's own record, so a window without any records is rejected before
    // ids[0] is read.
    if (count == 0) {
        error = "no records";
        return false;
    }
    // The caller has already checked 8 bytes per record against the block size, so these
    // allocations are bounded by the block.
    std::vector<uint32_t> ids(count);
    std::vector<int32_t> offsets(count);
    for (uint32_t& id : ids)
        r.readU32(id, "record id");
    for (int32_t& offset : offsets)
        r.readI32(offset, "record offset");
    if (r.failed()) {
        error = "record block: " + r.error();
        return false;
    }
    // The window's own record must come first; windowRecord() and the window layer rely on
    // records[0] being it.
    if (ids[0] != kWindowRecordId) {
        error = "record 0 has id " + Hex(ids[0]) + ", not the window's own record";
        return false;
    }
    uint32_t duplicate = 0;
    // Duplicates are checked on a sorted copy, so the ids keep their template order for the loop
    // below.
    if (FindDuplicate(ids, duplicate)) {
        error = "record id " + Hex(duplicate) + " occurs twice";
        return false;
    }

    // Offsets count from the start of this area, which begins right after the 8*c bytes of ids and
    // offsets; e.g. with c = 2, an offset of 0 is block byte 16.
    const std::span<const std::byte> area = r.rest();
    window.records.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string where = "record " + std::to_string(i) + " (id " + Hex(ids[i]) + "): ";
        const int32_t offset = offsets[i];
        // An offset equal to area.size() passes this check but leaves an empty span, so the size
        // read below fails with its own message.
        if (offset < 0 || static_cast<uint64_t>(offset) > area.size()) {
            error = where + "offset " + std::to_string(offset) + " lies outside the " + std::to_string(area.size()) +
                    " bytes of records";
            return false;
        }
        // Each record gets a fresh reader, so one record's size or failure cannot shift another's
        // position, and records may sit anywhere in the area.
        ByteReader sized(area.subspan(static_cast<size_t>(offset)));
        uint32_t size = 0;
        std::span<const std::byte> data;
        // The size is checked against the bytes from the offset to the area's end, and the fields
        // reader then sees exactly size bytes, so a record's fields cannot run into the next
        // record.
        if (!sized.readCount(size, 1, "record size") || !sized.readSpan(size, data, "record")) {
            error = where + sized.error();
            return false;
        }
        TemplateRecord& record = window.records[i];
        record.id = ids[i];
        ByteReader fields(data);
        bool ok;
        // The id alone decides the body; emplace replaces the default UnitRecord alternative when
        // the id is a menu item's.
        if (IsMenuItemId(record.id)) {
            ok = ReadMenuItemRecord(fields, record.body.emplace<MenuItemRecord>());
        } else {
            ok = ReadUnitRecord(fields, record.body.emplace<UnitRecord>());
        }
        if (!ok) {
            error = where + fields.error();
            return false;
        }
    }
    return true;
}

bool ReadWindowRecord(ByteReader& r, TemplateWindow& window, std::string& error) {
    int32_t recordCount = 0;
    uint32_t blockSize = 0;
    std::span<const std::byte> block;
    const std::string where = "window " + Hex(window.id) + ": ";
    r.readU32(window.formatWord, "format word");
    r.readU32(window.typeWord, "type word");
    r.readCountedString(window.firstText, "first text");
    r.readCountedString(window.secondText, "second text");
    // Read as signed; the check below rejects negative counts.
    r.readI32(recordCount, "record count");
    // Because readCount has checked the block size against the remaining bytes, readSpan fails
    // only if an earlier read already has.
    r.readCount(blockSize, 1, "record block size");
    r.readSpan(blockSize, block, "record block");
    if (r.failed()) {
        error = where + r.error();
        return false;
    }
    // Each record needs at least its id and its offset inside the block.
    if (recordCount < 0 || static_cast<uint64_t>(recordCount) * 8 > block.size()) {
        error = where + "record count " + std::to_string(recordCount) + " does not fit a record block of " +
                std::to_string(block.size()) + " bytes";
        return false;
    }
    if (!ReadRecordBlock(block, static_cast<uint32_t>(recordCount), window, error)) {
        // ReadRecordBlock writes its own message, and the window prefix is added after it returns.
        error = where + error;
        return false;
    }
    return true;
}

} // namespace

ReadResult<WindowTemplate> ReadWindowTemplate(std::span<const std::byte> data) {
    using Result = ReadResult<WindowTemplate>;
    ByteReader r(data);
    uint32_t tableSize = 0;
    // The table size is a byte count that must fit in the remaining bytes; each window uses 8 of
    // them, 4 for its id and 4 for its slot word.
    if (!r.readCount(tableSize, 1, "window table size"))
        return Result::Failure(r.error());
    if (tableSize % 8 != 0)
        return Result::Failure("window table size " + std::to_string(tableSize) + " is not a multiple of 8");
    // For example, a size of 16 gives 2 windows: 8 bytes of ids, then 8 bytes of slot words.
    // readCount has already checked that those 16 bytes remain, so the id reads and the slot span
    // succeed.
    const uint32_t windowCount = tableSize / 8;
    std::vector<uint32_t> ids(windowCount);
    for (uint32_t& id : ids)
        r.readU32(id, "window id");
    std::span<const std::byte> slots;
    // The slot words are stepped over as one span, and the model does not keep them; the writer
    // stores 0 for each.
    if (!r.readSpan(4 * size_t{windowCount}, slots, "window slots"))
        return Result::Failure(r.error());
    uint32_t duplicate = 0;
    if (FindDuplicate(ids, duplicate))
        return Result::Failure("window id " + Hex(duplicate) + " occurs twice");

    WindowTemplate model;
    model.windows.resize(windowCount);
    // Window records follow the table in the same order as the ids. All are read from the one
    // reader, so each starts where the previous one ended.
    for (uint32_t i = 0; i < windowCount; ++i) {
        std::string error;
        model.windows[i].id = ids[i];
        if (!ReadWindowRecord(r, model.windows[i], error))
            return Result::Failure(std::move(error));
    }
    // Bytes left after the last window are an error.
    if (!r.atEnd())
        return Result::Failure(std::to_string(r.remaining()) + " bytes after the last window");
    return model;
}

ReadResult<WindowTypeData> ReadWindowTypeData(std::span<const std::byte> data) {
    using Result = ReadResult<WindowTypeData>;
    WindowTypeData d;
    // Empty data gives the defaults rather than an error.
    if (data.empty())
        return d;
    ByteReader r(data);
    int32_t border = 0, startPosition = 0, soundMode = 0;
    // The reader is sticky: after the first failure every read fails, so one check at the end suffices.
    auto readFlag = [&r](bool& out, std::string_view what) {
        int32_t word = 0;
        if (r.readI32(word, what))
            out = word != 0;
    };
    // The version is read first because it decides which fields follow.
    if (!r.readI32(d.version, "version"))
        return Result::Failure(r.error());
    // Rejecting versions above 6 here keeps the version-gated reads below from guessing at an
    // unknown layout.
    if (d.version < 0 || d.version > kMaxWindowTypeDataVersion)
        return Result::Failure("window type data version " + std::to_string(d.version) + " is not 0-6");
    r.readI32(border, "border");
    r.readI32(d.keptWord3, "word 3");
    r.readU32(d.backgroundColour, "background colour");
    readFlag(d.maximiseBox, "maximise box");
    readFlag(d.minimiseBox, "minimise box");
    readFlag(d.controlBox, "control box");
    r.readI32(startPosition, "start position");
    readFlag(d.closeAllowed, "close allowed");
    r.readI32(soundMode, "sound play mode");
    readFlag(d.enterMovesFocus, "Enter moves focus");
    readFlag(d.escCloses, "Esc closes");
    readFlag(d.f1Help, "F1 help");
    r.readI32(d.helpContext, "help context");
    // Each version adds fields: 2 adds show in taskbar, 3 adds drag and word 17, 4 adds always on
    // top, 5 adds word 19, and only 6 adds the class name. For example, version 5 reads every
    // field except the class name.
    if (d.version > 1)
        readFlag(d.showInTaskbar, "show in taskbar");
    if (d.version > 2) {
        readFlag(d.dragByClientArea, "drag by client area");
        r.readI32(d.keptWord17, "word 17");
    }
    if (d.version > 3)
        readFlag(d.alwaysOnTop, "always on top");
    if (d.version > 4)
        r.readI32(d.keptWord19, "word 19");
    if (d.version == 6)
        r.readCountedString(d.windowClassName, "window class name");
    // These five counted fields end the data in every version.
    r.readCountedBlock(d.backgroundPicture, "background picture");
    r.readCountedBlock(d.icon, "icon");
    r.readCountedBlock(d.backgroundSound, "background sound");
    r.readCountedString(d.title, "title");
    r.readCountedString(d.helpFile, "help file");
    if (r.failed())
        return Result::Failure(r.error());
    if (!r.atEnd())
        return Result::Failure(std::to_string(r.remaining()) + " bytes after the window type data");
    // The enum fields are set only after every read has succeeded; the values are stored as read.
    d.border = static_cast<WindowBorder>(border);
    d.startPosition = static_cast<StartPosition>(startPosition);
    d.soundPlayMode = static_cast<SoundPlayMode>(soundMode);
    return d;
}

} // namespace rt
