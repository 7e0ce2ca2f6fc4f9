/*
 * Tests the window template reader against hand-laid bytes, against writer output and against
 * damaged writer output. Layout appends little-endian words, zero-terminated texts, counted texts
 * and size-prefixed blocks in field order. WordAt, SetWordAt and FindWord read, patch and locate
 * words in the result. Position helpers compute where the record ids, offsets and records sit in a
 * written MarkedTemplate, so each damage case can patch one field and expect a given error.
 * Truncation loops check that every prefix is rejected, and further tests cover window type data
 * images and the shortcut key table.
 */
#include "TemplateFixtures.h"

#include "runtime/template/TemplateReader.h"
#include "runtime/template/TemplateWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace rt {
namespace {

using namespace template_fixtures;
using Bytes = std::vector<std::byte>;

// Lays out bytes field by field, in the order of the format's tables.
struct Layout {
    Bytes bytes;
    // Writes the least significant byte first, so 0x01020304 becomes 04 03 02 01.
    Layout& word(uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::byte>(v >> shift & 0xFF));
        return *this;
    }
    Layout& words(std::initializer_list<uint32_t> values) {
        for (uint32_t v : values)
            word(v);
        return *this;
    }
    Layout& text(std::string_view s) { // zero-terminated
        for (char c : s)
            bytes.push_back(static_cast<std::byte>(c));
        bytes.push_back(std::byte{0});
        return *this;
    }
    // A counted text has a length word and no terminating NUL.
    Layout& counted(std::string_view s) {
        word(static_cast<uint32_t>(s.size()));
        for (char c : s)
            bytes.push_back(static_cast<std::byte>(c));
        return *this;
    }
    // The size word counts only the inner bytes, not itself.
    Layout& block(const Layout& inner) { // byte size, then the bytes
        word(static_cast<uint32_t>(inner.bytes.size()));
        bytes.insert(bytes.end(), inner.bytes.begin(), inner.bytes.end());
        return *this;
    }
};

uint32_t WordAt(const Bytes& b, size_t pos) {
    uint32_t v = 0;
    // Builds the word from the highest byte down, the reverse of word(), so the two agree on byte
    // order.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::to_integer<uint32_t>(b.at(pos + i));
    return v;
}
void SetWordAt(Bytes& b, size_t pos, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(pos + i) = static_cast<std::byte>(v >> (8 * i) & 0xFF);
}
// Position of the one occurrence of a marker word.
size_t FindWord(const Bytes& b, uint32_t marker) {
    size_t found = b.size();
    // Scans every byte offset, not only multiples of 4, so a marker is found wherever the fields
    // place it.
    for (size_t pos = 0; pos + 4 <= b.size(); ++pos) {
        if (WordAt(b, pos) == marker) {
            // A second occurrence would make the patched position ambiguous.
            EXPECT_EQ(found, b.size()) << "marker occurs twice";
            found = pos;
        }
    }
    EXPECT_NE(found, b.size()) << "marker missing";
    // Gives b.size() when the marker is missing. SetWordAt then fails through at() instead of
    // writing out of range.
    return found;
}

// Positions in a one-window template with empty texts (MarkedTemplate).
constexpr size_t kRecordCountPos = 28;
// With both texts empty, the header holds the table size (0), window id (4), slot (8), format word
// (12), type word (16), the two text lengths (20 and 24) and the record count (28), so the block
// size is at 32 and the block starts at 36.
constexpr size_t kBlockSizePos = 32;
constexpr size_t kBlockPos = 36;
size_t RecordCount(const Bytes& b) { return WordAt(b, kRecordCountPos); }
// The block starts with one id per record, then one offset per record, then the record area.
size_t IdPos(size_t i) { return kBlockPos + 4 * i; }
size_t OffsetPos(const Bytes& b, size_t i) { return kBlockPos + 4 * RecordCount(b) + 4 * i; }
size_t AreaPos(const Bytes& b) { return kBlockPos + 8 * RecordCount(b); }
// The block size includes the id and offset words, so they are subtracted: 24 bytes for the three
// records.
size_t AreaSize(const Bytes& b) { return WordAt(b, kBlockSizePos) - 8 * RecordCount(b); }
// Offsets count from the area's start, and each record begins with its own size word.
size_t RecordPos(const Bytes& b, size_t i) { return AreaPos(b) + WordAt(b, OffsetPos(b, i)); }

TEST(TemplateReader, ReadsEveryFieldOfAHandLaidTemplate) {
    Layout window;
    // The record type, five reserved words, an empty text and the comment "c".
    window.word(kTypeWindow).words({1, 2, 3, 4, 5}).text("").text("c");
    window.words({0, 10, 20, 300, 200, 0, 0}); // object slot, left, top, width, height, cursor slot, parent
    window.words({1, 0x16010009});             // child list
    // A length of 4 followed by the four pointer bytes, which here form one zero word.
    window.words({4, 0});                      // mouse pointer: 4 bytes of zero
    window.text("t").words({0, kUnitVisible | kUnitTabStop, 0});
    // Count 2, then the pairs (0, 3) and (-3, -1). The -1 reads back as kNoHandler.
    window.words({2, 0, 3, static_cast<uint32_t>(-3), static_cast<uint32_t>(-1)}); // two bindings
    window.words({0, 0, 0, 0, 0});
    // Type data is whatever follows the last field, here two bytes.
    window.bytes.push_back(std::byte{0xAA}); // type data
    window.bytes.push_back(std::byte{0xBB});
    Layout menu;
    menu.word(kTypeMenu).words({0, 0, 0, 0, 0}).text("").text("");
    // Shortcut 27, level 0, the hidden flag, the caption, handler 9 and four trailing words.
    menu.words({27, 0, kMenuItemHidden}).text("Menu").word(9).words({0, 0, 0, 0});

    Layout records;
    records.block(window).block(menu);
    Layout block;
    // The two record ids, then their offsets in the area. The second offset skips the first
    // record's size word and bytes: 4 + window size.
    block.words({kWindowRecordId, 0x26010001, 0, static_cast<uint32_t>(4 + window.bytes.size())});
    block.bytes.insert(block.bytes.end(), records.bytes.begin(), records.bytes.end());
    Layout all;
    // A table size of 8 covers exactly one id and slot pair.
    all.words({8, kSampleWindowId, 0xDEADBEEF}); // the slot word is meaningless in the file
    // Format word 8, type word, an empty first text, "ab", a record count of 2, then the
    // size-prefixed block.
    all.words({8, 0x1901000A}).counted("").counted("ab").word(2).block(block);

    ReadResult<WindowTemplate> read = ReadWindowTemplate(all.bytes);
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_EQ(read.value().windows.size(), 1u);
    const TemplateWindow& w = read.value().windows[0];
    EXPECT_EQ(w.id, kSampleWindowId);
    EXPECT_EQ(w.formatWord, 8u);
    EXPECT_EQ(w.typeWord, 0x1901000Au);
    EXPECT_EQ(w.firstText, "");
    EXPECT_EQ(w.secondText, "ab");
    ASSERT_EQ(w.records.size(), 2u);

    ASSERT_NE(w.records[0].unit(), nullptr);
    const UnitRecord& own = *w.records[0].unit();
    EXPECT_EQ(own.dataType, kTypeWindow);
    EXPECT_EQ(own.reserved1, (std::array<uint32_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(own.comment, "c");
    EXPECT_EQ(std::tie(own.left, own.top, own.width, own.height), std::make_tuple(10, 20, 300, 200));
    EXPECT_EQ(own.childIds, std::vector<uint32_t>{0x16010009});
    EXPECT_EQ(own.mousePointer, Bytes(4, std::byte{0}));
    EXPECT_EQ(own.tag, "t");
    EXPECT_TRUE(own.visible());
    EXPECT_TRUE(own.tabStop());
    EXPECT_FALSE(own.disabled());
    EXPECT_EQ(own.events, (std::vector<EventBinding>{{0, 3}, {-3, kNoHandler}}));
    EXPECT_EQ(own.typeData, (Bytes{std::byte{0xAA}, std::byte{0xBB}}));

    ASSERT_NE(w.records[1].menuItem(), nullptr);
    const MenuItemRecord& item = *w.records[1].menuItem();
    EXPECT_EQ(item.shortcut, 27);
    EXPECT_EQ(item.level, 0);
    EXPECT_TRUE(item.hidden());
    EXPECT_EQ(item.caption, "Menu");
    EXPECT_EQ(item.handlerOffset, 9);

    // Written back, only the slot word differs: the writer stores 0 there.
    Bytes expected = all.bytes;
    // The slot word is the third header word, at offset 8.
    SetWordAt(expected, 8, 0);
    EXPECT_EQ(WriteWindowTemplate(read.value()), expected);
}

TEST(TemplateReader, LookupHelpersFollowTheRecords) {
    // Reads writer output, so the round trip is tested as well as the lookups.
    ReadResult<WindowTemplate> read = ReadWindowTemplate(WriteWindowTemplate(SampleTemplate()));
    ASSERT_TRUE(read.ok()) << read.error();
    const WindowTemplate& model = read.value();
    EXPECT_EQ(model.find(0x12345678), nullptr);
    const TemplateWindow* main = model.find(kSampleWindowId);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->hasMenuItems());
    // The second window holds only its own record, so it has no menu items.
    EXPECT_FALSE(model.find(0x52010002)->hasMenuItems());
    EXPECT_EQ(main->windowRecord().dataType, kTypeWindow);

    const int32_t inner = main->findRecord(0x16010008);
    ASSERT_GE(inner, 0);
    const UnitRecord& innerUnit = *main->records[static_cast<size_t>(inner)].unit();
    EXPECT_EQ(innerUnit.sharedBindingsId(), 0x16010006u);
    EXPECT_EQ(main->findRecord(0x16019999), -1);

    const UnitRecord& list = *main->records[static_cast<size_t>(main->findRecord(0x16010003))].unit();
    EXPECT_EQ(list.handlerFor(-4), 1);
    EXPECT_EQ(list.handlerFor(5), kNoHandler); // stored as -1
    // Event 0 has no binding in the list, and handlerFor answers kNoHandler just as for an
    // explicit -1.
    EXPECT_EQ(list.handlerFor(0), kNoHandler); // not bound at all

    const MenuItemRecord& open = *main->records[static_cast<size_t>(main->findRecord(0x26011F91))].menuItem();
    ASSERT_NE(open.shortcutKey(), nullptr);
    // Entry 15 is Ctrl+O because 'A' + 15 - 1 is 'O'.
    EXPECT_EQ(open.shortcutKey()->name, "Ctrl+O");
    const MenuItemRecord& separator = *main->records[static_cast<size_t>(main->findRecord(0x26011F92))].menuItem();
    EXPECT_TRUE(separator.separator());
    EXPECT_EQ(separator.shortcutKey(), nullptr);
}

TEST(TemplateReader, EveryTruncatedTemplateIsAnError) {
    const Bytes bytes = WriteWindowTemplate(SampleTemplate());
    ASSERT_TRUE(ReadWindowTemplate(bytes).ok());
    // Covers every strict prefix, the empty one included.
    for (size_t size = 0; size < bytes.size(); ++size) {
        ReadResult<WindowTemplate> read = ReadWindowTemplate(std::span(bytes).first(size));
        ASSERT_FALSE(read.ok()) << "prefix of " << size << " bytes was accepted";
        ASSERT_FALSE(read.error().empty());
    }
}

// Shortening a record inside an intact block reaches the field-level checks
// (missing NULs, short counts) rather than the outer bounds.
TEST(TemplateReader, EveryShortenedRecordIsAnError) {
    const Bytes bytes = WriteWindowTemplate(MarkedTemplate());
    // Record 1 is the menu item and record 2 the unit.
    for (size_t record : {1u, 2u}) {
        const size_t sizePos = RecordPos(bytes, record);
        const uint32_t fullSize = WordAt(bytes, sizePos);
        // The unit's last two bytes are type data, which may be cut without error, so those sizes
        // are left out of the loop.
        const uint32_t typeDataSize = record == 2 ? 2 : 0;
        for (uint32_t size = 0; size < fullSize - typeDataSize; ++size) {
            Bytes cut = bytes;
            SetWordAt(cut, sizePos, size);
            ReadResult<WindowTemplate> read = ReadWindowTemplate(cut);
            ASSERT_FALSE(read.ok()) << "record " << record << " cut to " << size << " bytes was accepted";
            // The error must name the damaged record by its index.
            EXPECT_NE(read.error().find("record " + std::to_string(record)), std::string::npos) << read.error();
        }
    }
    // A unit's type data is the rest of its record, so cutting into it only shortens it.
    Bytes cut = bytes;
    // Cutting one byte leaves the type data as {7}.
    SetWordAt(cut, RecordPos(bytes, 2), WordAt(bytes, RecordPos(bytes, 2)) - 1);
    ReadResult<WindowTemplate> read = ReadWindowTemplate(cut);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value().windows[0].records[2].unit()->typeData, Bytes{std::byte{7}});
}

struct MalformedCase {
    const char* name;
    std::function<void(Bytes&)> damage; // applied to the written MarkedTemplate
    const char* expectedError;
};

TEST(TemplateReader, MalformedTemplatesGiveTheirError) {
    // Writes the word right after the marker, which is the count the marker was placed before.
    auto patchAfter = [](uint32_t marker, uint32_t value) {
        return [=](Bytes& b) { SetWordAt(b, FindWord(b, marker) + 4, value); };
    };
    auto patchAt = [](std::function<size_t(const Bytes&)> where, uint32_t value) {
        return [=](Bytes& b) { SetWordAt(b, where(b), value); };
    };
    // Negative values are written as their unsigned word.
    const uint32_t minus1 = static_cast<uint32_t>(-1);
    const MalformedCase cases[] = {
        {"window table of half pairs", patchAt([](auto&) { return 0; }, 4), "not a multiple of 8"},
        {"negative window table size", patchAt([](auto&) { return 0; }, 0xFFFFFFF8), "window table size: negative"},
        {"oversized window table", patchAt([](auto&) { return 0; }, 0x7FFFFFF8), "window table size: count"},
        {"negative text length", patchAt([](auto&) { return 20; }, minus1), "first text: negative"},
        {"text past the end", patchAt([](auto&) { return 24; }, 0x10000), "second text: count 65536 exceeds"},
        {"negative record count", patchAt([](auto&) { return kRecordCountPos; }, minus1), "record count -1"},
        // 8 * 0x20000000 wraps to 0 in 32 bits.
        {"record count that overflows", patchAt([](auto&) { return kRecordCountPos; }, 0x20000000), "does not fit"},
        {"no records", patchAt([](auto&) { return kRecordCountPos; }, 0), "no records"},
        {"record block past the end", [](Bytes& b) { SetWordAt(b, kBlockSizePos, WordAt(b, kBlockSizePos) + 1); },
         "record block size: count"},
        {"negative record block size", patchAt([](auto&) { return kBlockSizePos; }, minus1),
         "record block size: negative"},
        {"negative record offset", patchAt([](auto& b) { return OffsetPos(b, 1); }, static_cast<uint32_t>(-4)),
         "record 1 (id 0x26010002): offset -4 lies outside"},
        {"record offset past the end", [](Bytes& b) { SetWordAt(b, OffsetPos(b, 2), AreaSize(b) + 1); },
         "record 2 (id 0x16010003): offset"},
        {"record offset without room for the size", [](Bytes& b) { SetWordAt(b, OffsetPos(b, 2), AreaSize(b) - 2); },
         "record size: truncated"},
        {"record past the end of the block",
         [](Bytes& b) { SetWordAt(b, RecordPos(b, 2), WordAt(b, RecordPos(b, 2)) + 1); }, "record size: count"},
        {"negative record size", patchAt([](auto& b) { return RecordPos(b, 1); }, minus1), "record size: negative"},
        // 4 * 0x40000000 wraps to 0 in 32 bits.
        {"child count that overflows", patchAfter(kMarkBeforeChildCount, 0x40000000), "child count: count"},
        {"negative mouse pointer length", patchAfter(kMarkBeforePointerLength, minus1),
         "mouse pointer length: negative"},
        {"oversized event count", patchAfter(kMarkBeforeEventCount, 0x20000000), "event binding count: count"},
        // The menu item's record then reaches into the next record's size word.
        {"menu item with trailing bytes",
         [](Bytes& b) { SetWordAt(b, RecordPos(b, 1), WordAt(b, RecordPos(b, 1)) + 4); },
         "4 bytes after the last field"},
        {"record 0 that is not the window's own", patchAt([](auto&) { return IdPos(0); }, 0x16010009),
         "record 0 has id 0x16010009"},
        {"duplicate record ids", [](Bytes& b) { SetWordAt(b, IdPos(2), WordAt(b, IdPos(1))); },
         "record id 0x26010002 occurs twice"},
        {"bytes after the last window", [](Bytes& b) { b.resize(b.size() + 3); }, "3 bytes after the last window"},
    };
    // Each case damages a fresh copy of the same good bytes, so the cases cannot affect each
    // other.
    const Bytes good = WriteWindowTemplate(MarkedTemplate());
    ASSERT_TRUE(ReadWindowTemplate(good).ok());
    for (const MalformedCase& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        ReadResult<WindowTemplate> read = ReadWindowTemplate(bytes);
        ASSERT_FALSE(read.ok()) << c.name;
        // Matches a substring, because the full error text can carry more detail.
        EXPECT_NE(read.error().find(c.expectedError), std::string::npos) << c.name << ": " << read.error();
    }
}

TEST(TemplateReader, DuplicateWindowIdsAreAnError) {
    WindowTemplate model = SampleTemplate();
    // The writer still writes the copied id, so only the reader's duplicate check is under test.
    model.windows[1].id = model.windows[0].id;
    ReadResult<WindowTemplate> read = ReadWindowTemplate(WriteWindowTemplate(model));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), "window id 0x52010001 occurs twice");
}

TEST(WindowTypeDataReader, EmptyDataGivesTheDefaults) {
    // An empty span gives the default type data rather than an error.
    ReadResult<WindowTypeData> read = ReadWindowTypeData({});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), WindowTypeData{});
}

TEST(WindowTypeDataReader, EveryTruncatedImageIsAnError) {
    // Covers each version from 0 to the highest one.
    for (int32_t version = 0; version <= kMaxWindowTypeDataVersion; ++version) {
        const Bytes bytes = WriteWindowTypeData(FullTypeData(version));
        // Starts at 1 because an empty image is valid and reads as the defaults.
        for (size_t size = 1; size < bytes.size(); ++size)
            ASSERT_FALSE(ReadWindowTypeData(std::span(bytes).first(size)).ok())
                << "version " << version << " cut to " << size << " bytes was accepted";
    }
}

TEST(WindowTypeDataReader, MalformedImagesGiveTheirError) {
    const Bytes good = WriteWindowTypeData(FullTypeData(6));
    // The image is taken to end with the counted title and help file texts, so stepping back over
    // 8 bytes of "tool.hlp", its count and the title bytes reaches the title's count. The
    // assertion below checks this.
    const size_t titleLengthPos = good.size() - 4 - 8 - 4 - FullTypeData(6).title.size(); // before "tool.hlp"
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* expectedError;
    } const cases[] = {
        {"version 7", [](Bytes& b) { SetWordAt(b, 0, 7); }, "version 7 is not 0-6"},
        {"negative version", [](Bytes& b) { SetWordAt(b, 0, static_cast<uint32_t>(-1)); }, "version -1"},
        {"bytes after the last field", [](Bytes& b) { b.push_back(std::byte{0}); }, "1 bytes after"},
        {"negative title length", [&](Bytes& b) { SetWordAt(b, titleLengthPos, static_cast<uint32_t>(-2)); },
         "title: negative count -2"},
        {"title past the end", [&](Bytes& b) { SetWordAt(b, titleLengthPos, 0x7FFFFFFF); }, "title: count"},
    };
    // Confirms that the computed position holds the title's length before any case patches it.
    ASSERT_EQ(WordAt(good, titleLengthPos), FullTypeData(6).title.size());
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        ReadResult<WindowTypeData> read = ReadWindowTypeData(bytes);
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_NE(read.error().find(c.expectedError), std::string::npos) << c.name << ": " << read.error();
    }
}

// The table follows fixed rules; check all 78 entries against them.
TEST(ShortcutKeys, TableFollowsTheNumberingRules) {
    // Entry 0 is the empty entry, 1 to 26 are Ctrl+A to Ctrl+Z, 27 to 74 are four groups of twelve
    // F keys, 75 is Ins, 76 is Del, and 77 keeps a zero key code.
    for (int32_t n = 0; n < 78; ++n) {
        const ShortcutKey& key = kShortcutKeys[static_cast<size_t>(n)];
        std::string name;
        uint8_t modifiers = 0, code = 0;
        if (n >= 1 && n <= 26) {
            name = std::string("Ctrl+") + static_cast<char>('A' + n - 1);
            modifiers = kAccelControl;
            code = static_cast<uint8_t>(0x41 + n - 1);
        } else if (n >= 27 && n <= 74) {
            // For example, n = 63 gives group 3 and f = 0, so the key is Ctrl+Shift+F1 with code
            // 0x70.
            const int group = (n - 27) / 12, f = (n - 27) % 12;
            const char* prefixes[] = {"", "Ctrl+", "Shift+", "Ctrl+Shift+"};
            const uint8_t groupModifiers[] = {0, kAccelControl, kAccelShift, kAccelControl | kAccelShift};
            name = std::string(prefixes[group]) + "F" + std::to_string(f + 1);
            modifiers = groupModifiers[group];
            code = static_cast<uint8_t>(0x70 + f);
        } else if (n == 75 || n == 76) {
            name = n == 75 ? "Ins" : "Del";
            code = n == 75 ? 0x2D : 0x2E;
        }
        if (n == 0)
            EXPECT_EQ(key.name, "\xA3\xA8\xCE\xDE\xA3\xA9"); // "（无）" in GBK
        else
            EXPECT_EQ(key.name, name) << n;
        EXPECT_EQ(key.modifiers, modifiers) << n;
        EXPECT_EQ(key.keyCode, code) << n;
        // The flags always add the virtual key and no-invert bits to the modifiers.
        EXPECT_EQ(key.acceleratorFlags(), modifiers | kAccelVirtKey | kAccelNoInvert) << n;
        // Entries with a zero key code (0 and 77) are not found.
        EXPECT_EQ(FindShortcutKey(n), code != 0 ? &key : nullptr) << n;
    }
    EXPECT_EQ(FindShortcutKey(-1), nullptr);
    EXPECT_EQ(FindShortcutKey(78), nullptr);
    // Entry 63 is Ctrl+Shift+F1, so its flags combine both modifiers with the two fixed bits.
    EXPECT_EQ(FindShortcutKey(63)->acceleratorFlags(), 0x0F);
}

} // namespace
} // namespace rt
