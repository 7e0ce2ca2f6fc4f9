#include "TextBetween.h"

namespace app {

namespace call = rt::call;

rt::Text TextBetween(const call::TextArg& source, const call::TextArg& left, const call::TextArg& right, int32_t start,
                     bool ignoreCase) {
    rt::Text leftMarker = call::ReplaceSubtext(left, kQuoteToken, "\"", {}, {}, true);
    rt::Text rightMarker = call::ReplaceSubtext(right, kQuoteToken, "\"", {}, {}, true);

    int32_t from = call::FindText(source, leftMarker, start, ignoreCase);
    if (from != -1)
        from += call::TextLength(leftMarker);
    int32_t to = call::FindText(source, rightMarker, from, ignoreCase);
    if (from == -1 || to == -1)
        return {};
    return call::TextMiddle(source, from, to - from);
}

std::vector<std::string> TextsBetween(const call::TextArg& source, const call::TextArg& left,
                                      const call::TextArg& right) {
    rt::Text leftMarker = call::ReplaceSubtext(left, kQuoteToken, "\"", {}, {}, true);
    rt::Text rightMarker = call::ReplaceSubtext(right, kQuoteToken, "\"", {}, {}, true);
    const int32_t leftLength = call::TextLength(leftMarker);
    const int32_t rightLength = call::TextLength(rightMarker);
    std::vector<std::string> pieces;
    if (leftLength == 0 || rightLength == 0)
        return pieces;
    for (int32_t start = 1;;) {
        int32_t from = call::FindText(source, leftMarker, start);
        if (from == -1)
            break;
        from += leftLength;
        int32_t to = call::FindText(source, rightMarker, from);
        if (to == -1)
            break;
        pieces.push_back(call::TextMiddle(source, from, to - from).str());
        start = to + rightLength;
    }
    return pieces;
}

rt::Text HeaderValue(const call::TextArg& text) {
    int32_t colon = call::FindText(text, ":");
    if (colon == -1)
        return {};
    rt::Text value = call::TextRight(text, call::TextLength(text) - colon);
    return call::TrimSpaces(value);
}

} // namespace app
