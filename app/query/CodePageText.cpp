#include "CodePageText.h"

#include "GrowingByteSet.h"
#include "app/declared/DllCommands.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace app {

namespace call = rt::call;

rt::Text Utf8TextToGbk(const call::TextArg& text) {
    // ASCII is the same bytes in both: most fields of a reply (times, companies, messages)
    // need no trip through the platform's conversions.
    const std::string_view bytes = text.triplet().text();
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return rt::Text::Copy(bytes);
    rt::ByteSet wide = MultiByteToWide(text, kCodePageUtf8);
    return WideToMultiByte(wide, kCodePageGbk);
}

rt::ByteSet MultiByteToWide(const call::TextArg& text, int32_t codePage) {
    const char* bytes = text.triplet().text();
    auto page = static_cast<UINT>(codePage);
    int units = dll::MultiByteToWideChar(page, 0, bytes, -1, nullptr, 0);
    rt::ByteSet wide = call::ZeroByteSet(2 * units);
    if (units > 0)
        dll::MultiByteToWideChar(page, 0, bytes, -1, reinterpret_cast<WCHAR*>(WritableBytes(wide)), units);
    return wide;
}

rt::Text WideToMultiByte(const rt::ByteSet& wide, int32_t codePage) {
    if (wide.empty())
        return {};
    // The conversion reads up to a zero unit; a byte set without one gets it added, so the
    // read never runs past the block.
    std::vector<WCHAR> units(static_cast<size_t>(wide.size()) / 2 + 1, u'\0');
    std::memcpy(units.data(), wide.bytes().data(), units.size() * 2 - 2);

    auto page = static_cast<UINT>(codePage);
    int needed = dll::WideCharToMultiByte(page, 0, units.data(), -1, nullptr, 0, nullptr, nullptr);
    rt::Text buffer = call::SpaceText(2 * needed);
    if (needed > 0)
        dll::WideCharToMultiByte(page, 0, units.data(), -1, buffer.get(), 2 * needed, nullptr, nullptr);
    // The result ends at the terminator the conversion wrote.
    return rt::Text::Copy(std::string_view(buffer.c_str()));
}

} // namespace app
