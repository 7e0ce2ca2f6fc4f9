/*
 * Splits pasted GBK text at each newline and keeps the one cell PickCell chooses per line; lines
 * whose cells are all blank add nothing.
 */
#include "PastedNumbers.h"

#include "NumberColumn.h"

namespace app {
namespace {

std::string_view PickCell(std::string_view line) {
    std::string_view first;
    // The loop runs while start is at most the size, so the cell after a trailing tab, or an empty
    // line's single cell, is still visited.
    for (size_t start = 0; start <= line.size();) {
        size_t end = line.find('\t', start);
        if (end == std::string_view::npos)
            end = line.size();
        std::string_view cell = TrimBlanks(line.substr(start, end - start));
        if (LooksLikeTrackingNumber(cell))
            return cell;
        if (first.empty())
            first = cell;
        start = end + 1;
    }
    return first;
}

} // namespace

std::vector<std::string> PastedNumbers(std::string_view textGbk) {
    std::vector<std::string> numbers;
    for (size_t start = 0; start < textGbk.size();) {
        size_t end = textGbk.find('\n', start);
        if (end == std::string_view::npos)
            end = textGbk.size();
        std::string_view number = PickCell(textGbk.substr(start, end - start));
        if (!number.empty())
            numbers.emplace_back(number);
        start = end + 1;
    }
    return numbers;
}

} // namespace app
