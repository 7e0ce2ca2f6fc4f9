// Writes the seed corpus of the template reader's fuzz target: the test
// fixtures' templates and a window type data image of every version.

#include "runtime/template/TemplateWriter.h"
#include "tests/runtime/TemplateFixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Writes the bytes as one file named name in dir, truncating any file already there, and returns
// false when the stream could not be opened or a write failed.
bool WriteSeed(const std::filesystem::path& dir, const std::string& name, const std::vector<std::byte>& bytes) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

// Exits with 2 on a wrong argument count and with 1 when any seed cannot be written; otherwise
// every seed is written and it exits with 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    using namespace template_fixtures;
    // The && chain stops writing at the first seed that fails, and ok then stays false through the
    // version loop below.
    bool ok = WriteSeed(dir, "template-sample", rt::WriteWindowTemplate(SampleTemplate())) &&
              WriteSeed(dir, "template-marked", rt::WriteWindowTemplate(MarkedTemplate())) &&
              WriteSeed(dir, "type-data-default", rt::WriteWindowTypeData(rt::WindowTypeData{}));
    // One seed per type data version, from 0 through kMaxWindowTypeDataVersion inclusive, so
    // raising that constant adds a seed for the new version.
    for (int32_t version = 0; version <= rt::kMaxWindowTypeDataVersion; ++version)
        ok = ok &&
             WriteSeed(dir, "type-data-v" + std::to_string(version), rt::WriteWindowTypeData(FullTypeData(version)));
    if (!ok) {
        std::fprintf(stderr, "cannot write seeds to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
