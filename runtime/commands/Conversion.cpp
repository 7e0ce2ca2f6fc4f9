// ToText, ToInteger and BitwiseOr.

#include "CommandResults.h"
#include "CoreCommands.h"
#include "ValueText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace rt::core {
namespace {

// Reads a GBK text one character at a time with full-width forms turned into their
// half-width ones. Only the characters a leading integer can hold are turned: the
// full-width space, plus and minus signs and digits; anything else reads as a
// character that stops the number.
class HalfWidthReader {
public:
    explicit HalfWidthReader(std::string_view text) : text_(text) {}

    // The next character, 0 at the end of the text.
    char Peek() const {
        if (i_ >= text_.size())
            return '\0';
        auto c = static_cast<unsigned char>(text_[i_]);
        if (c < 0x80)
            return static_cast<char>(c);
        if (i_ + 1 >= text_.size())
            return '\x80';
        auto trail = static_cast<unsigned char>(text_[i_ + 1]);
        if (c == 0xA1 && trail == 0xA1)
            return ' ';
        if (c == 0xA3 && (trail == 0xAB || trail == 0xAD || (trail >= 0xB0 && trail <= 0xB9)))
            return static_cast<char>(trail - 0x80);
        return '\x80';
    }
    void Advance() {
        bool lead = i_ < text_.size() && static_cast<unsigned char>(text_[i_]) >= 0x80;
        i_ += lead ? 2 : 1;
    }

private:
    std::string_view text_;
    size_t i_ = 0;
};

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The leading decimal integer, clamped to 32 bits as the C library's conversion does.
int32_t LeadingInteger(std::string_view text) {
    HalfWidthReader reader(text);
    while (IsCSpace(reader.Peek()))
        reader.Advance();
    bool negative = false;
    if (reader.Peek() == '+' || reader.Peek() == '-') {
        negative = reader.Peek() == '-';
        reader.Advance();
    }
    int64_t magnitude = 0;
    for (char c = reader.Peek(); c >= '0' && c <= '9'; c = reader.Peek()) {
        magnitude = std::min<int64_t>(magnitude * 10 + (c - '0'), int64_t{INT32_MAX} + 1);
        reader.Advance();
    }
    int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Truncation toward zero; NaN and values outside 32 bits give 0x80000000, the
// processor's own answer for a conversion it cannot make.
int32_t Truncated(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace

void ToText(Triplet* result, int32_t count, const Triplet* args) {
    Triplet value = Arg(count, args, 0);
    if (value.type == kTypeText)
        return ReturnText(result, value.text());
    if (value.type == kTypeByteSet) {
        auto bytes = reinterpret_cast<const char*>(ByteSetData(value.pointer()));
        size_t n = static_cast<size_t>(ByteSetSize(value.pointer()));
        const void* zero = n ? std::memchr(bytes, 0, n) : nullptr;
        return ReturnText(result, {bytes, zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : n});
    }
    std::string text;
    AppendScalarText(value, text); // other types give the empty text
    ReturnText(result, text);
}

void ToInteger(Triplet* result, int32_t count, const Triplet* args) {
    Triplet value = Arg(count, args, 0);
    switch (value.type) {
    case kTypeText:
        return ReturnInt(result, LeadingInteger(value.text()));
    case kTypeBool:
    case kTypeInteger:
    case kTypeLong: // its low 32 bits
        return ReturnInt(result, value.asInt());
    case kTypeByte:
        return ReturnInt(result, static_cast<int32_t>(value.low() & 0xFF));
    case kTypeShort:
        return ReturnInt(result, static_cast<int16_t>(value.low()));
    case kTypeFloat:
        return ReturnInt(result, Truncated(value.asFloat()));
    case kTypeDouble:
        return ReturnInt(result, Truncated(value.asDouble()));
    default:
        return ReturnInt(result, 0);
    }
}

void BitwiseOr(Triplet* result, int32_t count, const Triplet* args) {
    uint32_t bits = 0;
    for (int32_t i = 0; i < count; ++i)
        bits |= args[i].low();
    ReturnInt(result, static_cast<int32_t>(bits));
}

} // namespace rt::core
