// Compound files read back by xlrd's compound-document reader, which checks
// the header, FAT, DIFAT, mini FAT and directory as it walks them.

#include "WorkbookReader.h"

#include "office/engine/CompoundFile.h"

#include <gtest/gtest.h>

#include <fstream>

namespace office::engine {
namespace {

using testing::TempDir;

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return bytes;
}

void Save(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(CompoundFile, StreamsOfEverySizeReadBack) {
    // Below the 4096-byte cutoff streams go to the mini stream; from it on to
    // ordinary sectors; past 109 FAT sectors (about 7 MB) the FAT is listed in
    // DIFAT sectors.
    TempDir dir;
    for (size_t size :
         {size_t(1), size_t(64), size_t(100), size_t(4095), size_t(4096), size_t(5000), size_t(8) << 20}) {
        std::vector<uint8_t> data = Pattern(size, static_cast<uint32_t>(size));
        CompoundStream stream{u"Workbook", data};
        std::filesystem::path file = dir / ("size" + std::to_string(size) + ".xls");
        Save(file, BuildCompoundFile(std::span(&stream, 1)));
        std::string read;
        std::string error = testing::ReadCompoundStream(file, "Workbook", read);
        ASSERT_EQ(error, "") << size;
        ASSERT_EQ(read.size(), size);
        EXPECT_TRUE(
            std::equal(read.begin(), read.end(), data.begin(), [](char a, uint8_t b) { return uint8_t(a) == b; }))
            << "stream of " << size << " bytes differs";
    }
}

TEST(CompoundFile, SeveralStreamsAreFoundByName) {
    // Mixed sizes put some streams in the mini stream and some outside; the
    // names sort by length first, so the directory tree is not in insertion order.
    TempDir dir;
    const std::pair<std::u16string, size_t> wanted[] = {
        {u"Workbook", 10000}, {u"B", 10}, {u"\u0005SummaryInformation", 300}, {u"CC", 7000}, {u"aaa", 0}};
    std::vector<std::vector<uint8_t>> contents;
    std::vector<CompoundStream> streams;
    for (const auto& [name, size] : wanted)
        contents.push_back(Pattern(size, static_cast<uint32_t>(name.size() * 7 + size)));
    for (size_t i = 0; i < std::size(wanted); ++i)
        streams.push_back({wanted[i].first, contents[i]});
    std::filesystem::path file = dir / "many.cfb";
    Save(file, BuildCompoundFile(streams));

    const std::pair<std::string, size_t> lookups[] = {
        {"Workbook", 0}, {"B", 1}, {"\x05SummaryInformation", 2}, {"CC", 3}};
    for (const auto& [name, index] : lookups) {
        std::string read;
        ASSERT_EQ(testing::ReadCompoundStream(file, name, read), "") << name;
        EXPECT_EQ(read, std::string(contents[index].begin(), contents[index].end())) << name;
    }
}

} // namespace
} // namespace office::engine
