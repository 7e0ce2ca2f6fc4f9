// libFuzzer target for the template reader. Besides surviving any input, an
// accepted input must survive the way back: its model writes, reads back to the
// same model and writes the same bytes again.

#include "runtime/template/TemplateReader.h"
#include "runtime/template/TemplateWriter.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Aborts instead of returning, so libFuzzer records the input as a crash; the stderr line says
// which property broke.
void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "template fuzz: %s\n", what);
        std::abort();
    }
}

// A rejected image only has to carry an error message. An accepted one must write, read back to an
// equal value, and write the same bytes a second time.
void CheckTypeData(std::span<const std::byte> data) {
    rt::ReadResult<rt::WindowTypeData> read = rt::ReadWindowTypeData(data);
    Check(read.ok() || !read.error().empty(), "type data failure without a message");
    if (!read.ok())
        return;
    const std::vector<std::byte> written = rt::WriteWindowTypeData(read.value());
    rt::ReadResult<rt::WindowTypeData> again = rt::ReadWindowTypeData(written);
    Check(again.ok(), "written type data does not read back");
    Check(again.value() == read.value(), "type data changed on the way back");
    Check(rt::WriteWindowTypeData(again.value()) == written, "type data written twice differs");
}

} // namespace

// Each input is tried both as bare type data and as a whole template. Returning 0 means the input
// was handled, whether it was accepted or rejected.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    CheckTypeData(bytes);

    rt::ReadResult<rt::WindowTemplate> read = rt::ReadWindowTemplate(bytes);
    Check(read.ok() || !read.error().empty(), "template failure without a message");
    if (!read.ok())
        return 0;
    const std::vector<std::byte> written = rt::WriteWindowTemplate(read.value());
    rt::ReadResult<rt::WindowTemplate> again = rt::ReadWindowTemplate(written);
    Check(again.ok(), "written template does not read back");
    Check(again.value() == read.value(), "template changed on the way back");
    Check(rt::WriteWindowTemplate(again.value()) == written, "template written twice differs");
    // The type data held in each accepted window gets the same round-trip check, which reaches
    // images that the bare check above would meet only by chance.
    for (const rt::TemplateWindow& window : read.value().windows)
        CheckTypeData(window.windowRecord().typeData);
    return 0;
}
