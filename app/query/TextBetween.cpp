/*
 * The quote token in each marker is replaced by a double quote before searching, and then the text
 * between the markers is cut out.
 */
#include "TextBetween.h"

namespace app {

namespace call = rt::call;

rt::Text TextBetween(const call::TextArg& source, const call::TextArg& left, const call::TextArg& right, int32_t start,
                     bool ignoreCase) {
    rt::Text leftMarker = call::ReplaceSubtext(left, kQuoteToken, "\"", {}, {}, true);
    rt::Text rightMarker = call::ReplaceSubtext(right, kQuoteToken, "\"", {}, {}, true);

    int32_t from = call::FindText(source, leftMarker, start, ignoreCase);
    // Only a found left marker is stepped past, so -1 stays -1 and is rejected below.
    if (from != -1)
        from += call::TextLength(leftMarker);
    int32_t to = call::FindText(source, rightMarker, from, ignoreCase);
    if (from == -1 || to == -1)
        return {};
    return call::TextMiddle(source, from, to - from);
}

rt::Text HeaderValue(const call::TextArg& text) {
    int32_t colon = call::FindText(text, ":");
    if (colon == -1)
        return {};
    // Keeping length minus colon bytes drops everything through the colon: "Host: x" (7 bytes,
    // colon at 5) keeps " x".
    rt::Text value = call::TextRight(text, call::TextLength(text) - colon);
    return call::TrimSpaces(value);
}

} // namespace app
