/*
 * Checks that the template writer and reader agree with each other. A sample model that is
 * written, read back and written again gives the same model and the same bytes. An empty model
 * gives a four-byte zero table. Each WindowTypeData version has a predictable size and field
 * layout. Models or versions that the byte format can't hold make the writer throw
 * std::invalid_argument. The fixtures SampleTemplate and FullTypeData supply the models, and
 * ExpectedTypeDataSize is a local size rule that the version test measures against.
 */
#include "TemplateFixtures.h"

#include "runtime/template/TemplateReader.h"
#include "runtime/template/TemplateWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace rt {
namespace {

using namespace template_fixtures;

// Comparing both the read model and the rewritten bytes catches a loss in either direction: a
// field the reader drops, or bytes the writer would produce differently from a model it got back
// from the reader.
TEST(TemplateWriter, WriteReadWriteGivesTheSameBytesAndModel) {
    const WindowTemplate model = SampleTemplate();
    const std::vector<std::byte> bytes = WriteWindowTemplate(model);
    ReadResult<WindowTemplate> read = ReadWindowTemplate(bytes);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), model);
    EXPECT_EQ(WriteWindowTemplate(read.value()), bytes);
}

TEST(TemplateWriter, EmptyTemplateIsAnEmptyWindowTable) {
    const std::vector<std::byte> bytes = WriteWindowTemplate({});
    // A default model writes nothing but four zero bytes, the empty window table, and reading them
    // back gives a template with no windows.
    EXPECT_EQ(bytes, std::vector<std::byte>(4, std::byte{0}));
    ReadResult<WindowTemplate> read = ReadWindowTemplate(bytes);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(read.value().windows.empty());
}

// Fixed part 14 words; then per version: taskbar (v2), drag and word 17 (v3),
// topmost (v4), word 19 (v5), class name (v6); then five counted fields.
size_t ExpectedTypeDataSize(const WindowTypeData& d) {
    // Extra fixed words each version adds, indexed by version, so this rule only holds for
    // versions 0 to 6. Example: version 2 with only the title "T" gives 4*(14+1)=60, plus 20 for
    // the five counts, plus 1 title byte, making the 81 bytes checked in
    // StoredFieldsKeepTheirOrder.
    const size_t versionWords[] = {0, 0, 1, 3, 4, 5, 5};
    size_t size = 4 * (14 + versionWords[d.version]);
    if (d.version == 6)
        size += 4 + d.windowClassName.size();
    // Each of the five counted strings takes a four-byte length word plus its bytes, with no
    // terminator.
    size += 5 * 4 + d.backgroundPicture.size() + d.icon.size() + d.backgroundSound.size() + d.title.size() +
            d.helpFile.size();
    return size;
}

TEST(WindowTypeDataWriter, EveryVersionRoundTrips) {
    // Every version from 0 up to the maximum must write exactly the expected size, read back, and
    // rewrite to the same bytes.
    for (int32_t version = 0; version <= kMaxWindowTypeDataVersion; ++version) {
        const WindowTypeData data = FullTypeData(version);
        const std::vector<std::byte> bytes = WriteWindowTypeData(data);
        EXPECT_EQ(bytes.size(), ExpectedTypeDataSize(data)) << "version " << version;
        ReadResult<WindowTypeData> read = ReadWindowTypeData(bytes);
        ASSERT_TRUE(read.ok()) << "version " << version << ": " << read.error();
        EXPECT_EQ(WriteWindowTypeData(read.value()), bytes) << "version " << version;

        // Fields the version holds come back; the others keep their defaults.
        const WindowTypeData defaults;
        const WindowTypeData& got = read.value();
        // The literals 42, "tool.hlp" and true are expected for every version. The class name must
        // also match for every version. Full model equality is asserted only at version 6, the one
        // version where no field is left out.
        EXPECT_EQ(got.helpContext, 42);
        EXPECT_EQ(got.title, data.title);
        EXPECT_EQ(got.helpFile, "tool.hlp");
        EXPECT_EQ(got.escCloses, true);
        EXPECT_EQ(got.showInTaskbar, version > 1 ? data.showInTaskbar : defaults.showInTaskbar) << version;
        EXPECT_EQ(got.dragByClientArea, version > 2 ? data.dragByClientArea : defaults.dragByClientArea) << version;
        EXPECT_EQ(got.keptWord17, version > 2 ? data.keptWord17 : defaults.keptWord17) << version;
        EXPECT_EQ(got.alwaysOnTop, version > 3 ? data.alwaysOnTop : defaults.alwaysOnTop) << version;
        EXPECT_EQ(got.keptWord19, version > 4 ? data.keptWord19 : defaults.keptWord19) << version;
        EXPECT_EQ(got.windowClassName, data.windowClassName) << version;
        if (version == 6) {
            EXPECT_EQ(got, data);
        }
    }
}

TEST(WindowTypeDataWriter, StoredFieldsKeepTheirOrder) {
    // Only fields up to version 2 are stored, so the layout is the 14 fixed words, the taskbar
    // word, then the five counted strings.
    WindowTypeData d;
    d.version = 2;
    d.border = WindowBorder::FixedToolWindow;
    d.keptWord3 = 3;
    d.backgroundColour = 0x11223344;
    d.startPosition = StartPosition::Maximised;
    // An enum value outside the named ones is expected to be written unchanged, as the 9 in the
    // expected words.
    d.soundPlayMode = static_cast<SoundPlayMode>(9);
    d.helpContext = 14;
    d.showInTaskbar = false;
    d.title = "T";
    const std::vector<std::byte> bytes = WriteWindowTypeData(d);
    // Reads the little-endian 32-bit word at a word index. Byte 4*index+3 is shifted in first, so
    // byte 4*index ends up as the lowest eight bits. at() throws if the index runs past the
    // written bytes.
    auto word = [&](size_t index) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | std::to_integer<uint32_t>(bytes.at(4 * index + i));
        return v;
    };
    // version, border, word 3, colour, max, min, control box, start, close, sound, Enter, Esc, F1, context, taskbar
    const uint32_t expected[] = {2, 4, 3, 0x11223344, 0, 1, 1, 3, 1, 9, 0, 0, 0, 14, 0};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(word(i), expected[i]) << "field " << i + 1;
    // picture, icon, sound, then the title "T" and an empty help file
    EXPECT_EQ(word(15), 0u);
    // Word 15 at byte 60 is the empty picture count, words 16 and 17 are the icon and sound
    // counts, and word 18 at byte 72 is the title length 1. The title byte sits at 76, and the
    // help file's zero count fills bytes 77 to 80.
    EXPECT_EQ(word(18), 1u);
    EXPECT_EQ(bytes.at(76), std::byte{'T'});
    EXPECT_EQ(bytes.size(), 81u);
}

TEST(TemplateWriter, ModelsTheFormatCannotHoldAreRejected) {
    // Each case damages one copy of the sample model in a way the format can't express: a NUL byte
    // inside a stored string, or a record whose id belongs to the other record kind.
    struct Case {
        const char* name;
        std::function<void(WindowTemplate&)> spoil;
    } const cases[] = {
        {"NUL inside a unit name",
         [](WindowTemplate& m) { m.windows[0].records[1].unit()->name = std::string("a\0b", 3); }},
        {"NUL inside a tag", [](WindowTemplate& m) { m.windows[0].records[1].unit()->tag.push_back('\0'); }},
        {"NUL inside a caption",
         [](WindowTemplate& m) { m.windows[0].records[6].menuItem()->caption = std::string(1, '\0'); }},
        {"menu item under a unit id", [](WindowTemplate& m) { m.windows[0].records[6].id = 0x16017777; }},
        {"unit under a menu item id", [](WindowTemplate& m) { m.windows[0].records[1].id = 0x26017777; }},
    };
    for (const Case& c : cases) {
        WindowTemplate model = SampleTemplate();
        c.spoil(model);
        EXPECT_THROW(WriteWindowTemplate(model), std::invalid_argument) << c.name;
    }
    // -1 and 7 are the nearest values on either side of the range the version loop above covers.
    for (int32_t version : {-1, 7}) {
        WindowTypeData data;
        data.version = version;
        EXPECT_THROW(WriteWindowTypeData(data), std::invalid_argument) << version;
    }
}

} // namespace
} // namespace rt
