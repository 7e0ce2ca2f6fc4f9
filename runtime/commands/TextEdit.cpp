// Texts cut, cased and cleaned of spaces. Cutting works on plain bytes; casing and
// space removal step over double-byte characters whole.

#include "CharWalk.h"
#include "CommandResults.h"
#include "CoreCommands.h"
#include "TextBuffer.h"

#include <algorithm>
#include <cstring>

namespace rt::core {
namespace {

// The byte length of the character at i: a lead byte takes its trail byte along,
// except when it is the text's last byte.
size_t CharLength(std::string_view text, size_t i) {
    return IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

// The length of the space at i (1 or 2), or 0 when no space starts there.
size_t SpaceLength(std::string_view text, size_t i) {
    if (text[i] == ' ')
        return 1;
    return text.substr(i, 2) == kFullWidthSpace ? 2 : 0;
}

template <class Map> void ReturnCased(Triplet* result, std::string_view text, Map map) {
    char* out = NewTextBlock(text);
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(out[i]);
        if (IsLeadByte(c)) {
            i += 2; // the trail byte may look like a letter but is not one
            continue;
        }
        out[i] = static_cast<char>(map(c));
        ++i;
    }
    ReturnTextBlock(result, out);
}

} // namespace

void TextLength(Triplet* result, int32_t count, const Triplet* args) {
    ReturnInt(result, static_cast<int32_t>(TextArgument(count, args, 0).size()));
}

void TextLeft(Triplet* result, int32_t count, const Triplet* args) {
    std::string_view text = TextArgument(count, args, 0);
    int32_t n = Arg(count, args, 1).asInt();
    ReturnText(result, n <= 0 ? std::string_view() : text.substr(0, static_cast<size_t>(n)));
}

void TextRight(Triplet* result, int32_t count, const Triplet* args) {
    std::string_view text = TextArgument(count, args, 0);
    int32_t n = Arg(count, args, 1).asInt();
    size_t take = n <= 0 ? 0 : std::min(text.size(), static_cast<size_t>(n));
    ReturnText(result, text.substr(text.size() - take));
}

void TextMiddle(Triplet* result, int32_t count, const Triplet* args) {
    std::string_view text = TextArgument(count, args, 0);
    int32_t start = Arg(count, args, 1).asInt();
    int32_t n = Arg(count, args, 2).asInt();
    if (start < 1 || static_cast<size_t>(start) > text.size() || n <= 0)
        return ReturnText(result, {});
    ReturnText(result, text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(n)));
}

void CharFromCode(Triplet* result, int32_t count, const Triplet* args) {
    char code = static_cast<char>(Arg(count, args, 0).low() & 0xFF);
    ReturnText(result, std::string_view(&code, 1));
}

void ToUpper(Triplet* result, int32_t count, const Triplet* args) {
    ReturnCased(result, TextArgument(count, args, 0),
                [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; });
}

void ToLower(Triplet* result, int32_t count, const Triplet* args) {
    ReturnCased(result, TextArgument(count, args, 0),
                [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; });
}

void TrimSpaces(Triplet* result, int32_t count, const Triplet* args) {
    std::string_view text = TextArgument(count, args, 0);
    size_t begin = 0;
    while (begin < text.size()) {
        size_t space = SpaceLength(text, begin);
        if (space == 0)
            break;
        begin += space;
    }
    // Walk on from the first non-space, remembering where the last non-space character ended.
    size_t end = begin;
    for (size_t i = begin; i < text.size();) {
        size_t space = SpaceLength(text, i);
        i += space ? space : CharLength(text, i);
        if (!space)
            end = i;
    }
    ReturnText(result, text.substr(begin, end - begin));
}

void RemoveAllSpaces(Triplet* result, int32_t count, const Triplet* args) {
    std::string_view text = TextArgument(count, args, 0);
    TextBuffer out(text.size());
    for (size_t i = 0; i < text.size();) {
        // A lead byte with nothing after it is not a character and ends the copy.
        if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 == text.size())
            break;
        size_t space = SpaceLength(text, i);
        size_t length = space ? space : CharLength(text, i);
        if (!space)
            out.Append(text.substr(i, length));
        i += length;
    }
    ReturnTextBlock(result, out.Release());
}

void SpaceText(Triplet* result, int32_t count, const Triplet* args) {
    int32_t n = Arg(count, args, 0).asInt();
    size_t length = n < 1 ? 0 : static_cast<size_t>(n);
    auto* block = static_cast<char*>(AllocMemory(length + 1));
    std::memset(block, ' ', length);
    block[length] = '\0';
    ReturnTextBlock(result, block);
}

} // namespace rt::core
