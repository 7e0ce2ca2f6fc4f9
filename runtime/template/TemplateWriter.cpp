/*
 * Serializes the window template and window type data into the layout that ReadWindowTemplate and
 * ReadWindowTypeData parse, throwing std::invalid_argument for a model that layout cannot hold.
 * ByteWriter appends little-endian words and counted or zero-terminated texts to a growing vector.
 * Each window's record block is built first in separate writers, because its ids and offsets come
 * before the records and its byte size comes before the block; it is then appended as a counted
 * block.
 */
#include "runtime/template/TemplateWriter.h"

#include "runtime/LittleEndian.h"

#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {
namespace {

class ByteWriter {
public:
    std::vector<std::byte>& bytes() { return out_; }

    void u32(uint32_t v) { AppendLittleEndian(out_, v); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    template <size_t N> void words(const std::array<uint32_t, N>& values) {
        for (uint32_t v : values)
            u32(v);
    }
    void raw(std::span<const std::byte> data) { out_.insert(out_.end(), data.begin(), data.end()); }
    void raw(std::string_view text) { raw(std::as_bytes(std::span(text.data(), text.size()))); }
    // Counts and byte sizes go through CheckedSize because the reader reads them as signed 32-bit
    // values and rejects negative ones.
    void size(size_t n, std::string_view what) { u32(CheckedSize(n, what)); }
    void countedBlock(std::span<const std::byte> data, std::string_view what) {
        size(data.size(), what);
        raw(data);
    }
    void countedString(std::string_view text, std::string_view what) {
        size(text.size(), what);
        raw(text);
    }
    void zeroTerminated(std::string_view text, std::string_view what) {
        // A NUL inside the text would end it early when read back, so such a text is refused.
        if (text.find('\0') != std::string_view::npos)
            throw std::invalid_argument(std::string(what) + " holds a NUL and cannot be zero-terminated");
        raw(text);
        out_.push_back(std::byte{0});
    }

    static uint32_t CheckedSize(size_t n, std::string_view what) {
        // For example, 2^31 would read back as negative, so the largest size allowed is 2^31 - 1.
        if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            throw std::invalid_argument(std::string(what) + " is too large for a 32-bit size");
        return static_cast<uint32_t>(n);
    }

private:
    std::vector<std::byte> out_;
};

void WriteUnitRecord(ByteWriter& w, const UnitRecord& unit) {
    w.u32(unit.dataType);
    w.words(unit.reserved1);
    w.zeroTerminated(unit.name, "unit name");
    w.zeroTerminated(unit.comment, "unit comment");
    w.u32(unit.windowObjectSlot);
    w.i32(unit.left);
    w.i32(unit.top);
    w.i32(unit.width);
    w.i32(unit.height);
    w.u32(unit.cursorSlot);
    w.u32(unit.parentId);
    // A count followed by 4-byte ids, matching the reader's readCount with element size 4.
    w.size(unit.childIds.size(), "child list");
    for (uint32_t child : unit.childIds)
        w.u32(child);
    w.countedBlock(unit.mousePointer, "mouse pointer data");
    w.zeroTerminated(unit.tag, "unit tag");
    w.u32(unit.reserved14);
    w.u32(unit.flags);
    w.u32(unit.reserved16);
    w.size(unit.events.size(), "event binding list");
    for (const EventBinding& binding : unit.events) {
        w.i32(binding.eventIndex);
        w.i32(binding.handlerOffset);
    }
    w.words(unit.reserved19);
    // The type data has no count: the reader takes everything left in the record as type data, so
    // it must be the last field written.
    w.raw(unit.typeData);
}

void WriteMenuItemRecord(ByteWriter& w, const MenuItemRecord& item) {
    w.u32(item.dataType);
    w.words(item.reserved1);
    w.zeroTerminated(item.name, "menu item name");
    w.zeroTerminated(item.comment, "menu item comment");
    w.i32(item.shortcut);
    w.i32(item.level);
    w.u32(item.flags);
    w.zeroTerminated(item.caption, "menu item caption");
    w.i32(item.handlerOffset);
    w.words(item.reserved9);
}

// Ids, offsets, then each record as its byte size and data, one after another.
std::vector<std::byte> WriteRecordBlock(const TemplateWindow& window) {
    ByteWriter records;
    std::vector<uint32_t> offsets;
    for (const TemplateRecord& record : window.records) {
        // The reader picks a body by IsMenuItemId, so a body that disagreed with its id would read
        // back as the other kind.
        if (IsMenuItemId(record.id) != record.isMenuItem())
            throw std::invalid_argument("record id class does not match its body");
        // Each offset is taken before its record is appended and counts from the start of the
        // records area. For example, a first record of 40 data bytes takes 44 bytes with its size
        // word, so the second offset is 44.
        offsets.push_back(ByteWriter::CheckedSize(records.bytes().size(), "record block"));
        ByteWriter data;
        if (const MenuItemRecord* item = record.menuItem())
            WriteMenuItemRecord(data, *item);
        else
            WriteUnitRecord(data, *record.unit());
        records.countedBlock(data.bytes(), "record");
    }
    // Ids and offsets come before the records, and the offsets count from the end of these 8*c
    // bytes, just as the reader's area does.
    ByteWriter block;
    for (const TemplateRecord& record : window.records)
        block.u32(record.id);
    for (uint32_t offset : offsets)
        block.u32(offset);
    block.raw(records.bytes());
    return std::move(block.bytes());
}

} // namespace

std::vector<std::byte> WriteWindowTemplate(const WindowTemplate& model) {
    ByteWriter w;
    // The table size is 8 bytes per window: the ids come first, then one 0 slot word for each
    // window.
    w.size(model.windows.size() * 8, "window table");
    for (const TemplateWindow& window : model.windows)
        w.u32(window.id);
    for (size_t i = 0; i < model.windows.size(); ++i)
        w.u32(0);
    for (const TemplateWindow& window : model.windows) {
        w.u32(window.formatWord);
        w.u32(window.typeWord);
        w.countedString(window.firstText, "first text");
        w.countedString(window.secondText, "second text");
        w.size(window.records.size(), "record count");
        // The record block is built in full first, so its byte size can precede it.
        w.countedBlock(WriteRecordBlock(window), "record block");
    }
    return std::move(w.bytes());
}

std::vector<std::byte> WriteWindowTypeData(const WindowTypeData& d) {
    // The same version range the reader accepts; other versions have no layout here.
    if (d.version < 0 || d.version > kMaxWindowTypeDataVersion)
        throw std::invalid_argument("window type data version " + std::to_string(d.version) + " is not 0-6");
    ByteWriter w;
    w.i32(d.version);
    w.i32(static_cast<int32_t>(d.border));
    w.i32(d.keptWord3);
    w.u32(d.backgroundColour);
    // Flags are written as 32-bit 0 or 1 through bool-to-int conversion; the reader takes any
    // nonzero word as true.
    w.i32(d.maximiseBox);
    w.i32(d.minimiseBox);
    w.i32(d.controlBox);
    w.i32(static_cast<int32_t>(d.startPosition));
    w.i32(d.closeAllowed);
    w.i32(static_cast<int32_t>(d.soundPlayMode));
    w.i32(d.enterMovesFocus);
    w.i32(d.escCloses);
    w.i32(d.f1Help);
    w.i32(d.helpContext);
    // The version gates mirror the reader's, so each version writes exactly the fields the reader
    // will look for.
    if (d.version > 1)
        w.i32(d.showInTaskbar);
    if (d.version > 2) {
        w.i32(d.dragByClientArea);
        w.i32(d.keptWord17);
    }
    if (d.version > 3)
        w.i32(d.alwaysOnTop);
    if (d.version > 4)
        w.i32(d.keptWord19);
    if (d.version == 6)
        w.countedString(d.windowClassName, "window class name");
    w.countedBlock(d.backgroundPicture, "background picture");
    w.countedBlock(d.icon, "icon");
    w.countedBlock(d.backgroundSound, "background sound");
    w.countedString(d.title, "title");
    w.countedString(d.helpFile, "help file");
    return std::move(w.bytes());
}

} // namespace rt
