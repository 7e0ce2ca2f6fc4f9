/*
 * Turns A1 text into zero-based ranges and column numbers back into names. ParsePart reads one
 * side of a range: an optional "$", up to three letters, an optional "$", then up to seven digits.
 * ParseRange splits at the first colon and requires both sides to have the same shape. It widens
 * whole columns or rows to the sheet's edges and takes the bounding box, so sides written in
 * reverse order are put in order.
 */
#include "CellRef.h"

#include <algorithm>

namespace office::engine {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One side of a range: a cell "B7", a column "B" or a row "7".
struct Part {
    bool hasColumn = false;
    bool hasRow = false;
    uint32_t col = 0;
    uint32_t row = 0;
};

bool ParsePart(std::string_view text, Part& part) {
    size_t pos = 0;
    if (pos < text.size() && text[pos] == '$')
        ++pos;
    size_t lettersStart = pos;
    uint32_t col = 0;
    while (pos < text.size() && IsLetter(text[pos])) {
        // A fourth letter is refused before it is added, so col stays at or below 18278 ("ZZZ");
        // the kMaxColumns check then refuses anything past "XFD".
        if (pos - lettersStart == 3)
            return false;
        // Clearing bit 0x20 turns a lower-case ASCII letter into upper case. For "xfd" this gives
        // 24*676 + 6*26 + 4 = 16384, the last column.
        char upper = static_cast<char>(text[pos] & ~0x20);
        col = col * 26 + static_cast<uint32_t>(upper - 'A' + 1);
        ++pos;
    }
    part.hasColumn = pos > lettersStart;
    bool rowMarked = false;
    if (part.hasColumn) {
        if (col > kMaxColumns)
            return false;
        // col counts from 1 here, so "A" is stored as 0.
        part.col = col - 1;
        rowMarked = pos < text.size() && text[pos] == '$';
        if (rowMarked)
            ++pos;
    } else if (lettersStart > 0 && pos < text.size() && text[pos] == '$') {
        return false; // "$$7"
    }
    size_t digitsStart = pos;
    uint64_t row = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        // Seven digits hold at most 9,999,999, well inside uint64_t; the kMaxRows check below
        // refuses anything above 1,048,576.
        if (pos - digitsStart == 7)
            return false;
        row = row * 10 + static_cast<uint64_t>(text[pos] - '0');
        ++pos;
    }
    part.hasRow = pos > digitsStart;
    if (part.hasRow) {
        // Row numbers start at 1 and carry no leading zeros.
        if (text[digitsStart] == '0' || row > kMaxRows)
            return false;
        part.row = static_cast<uint32_t>(row - 1);
    }
    // Refuses empty text, a lone "$", and "A$" where the row marker has no digits after it.
    if ((!part.hasColumn && !part.hasRow) || (rowMarked && !part.hasRow))
        return false;
    // Trailing characters such as the "x" in "A1x" make the part invalid.
    return pos == text.size();
}

Status NotA1(std::string_view a1) {
    std::string message = "\"";
    message.append(a1).append("\" is not a cell or range in A1 notation");
    return Status::Error(std::move(message));
}

} // namespace

RangeRef RangeRef::Bounding(const RangeRef& a, const RangeRef& b) {
    return {{std::min(a.first.row, b.first.row), std::min(a.first.col, b.first.col)},
            {std::max(a.last.row, b.last.row), std::max(a.last.col, b.last.col)}};
}

Result<RangeRef> ParseRange(std::string_view a1) {
    size_t colon = a1.find(':');
    Part first;
    Part second;
    // Without a colon only a full cell is accepted, so "A" or "7" on its own is refused.
    if (colon == std::string_view::npos) {
        if (!ParsePart(a1, first) || !first.hasColumn || !first.hasRow)
            return NotA1(a1);
        return RangeRef::Cell({first.row, first.col});
    }
    if (!ParsePart(a1.substr(0, colon), first) || !ParsePart(a1.substr(colon + 1), second))
        return NotA1(a1);
    // "A:3" mixes a column with a row and is refused.
    if (first.hasColumn != second.hasColumn || first.hasRow != second.hasRow)
        return NotA1(a1);
    // A whole column spans every row, a whole row every column.
    RangeRef a{{first.hasRow ? first.row : 0, first.hasColumn ? first.col : 0},
               {first.hasRow ? first.row : kMaxRows - 1, first.hasColumn ? first.col : kMaxColumns - 1}};
    RangeRef b{{second.hasRow ? second.row : 0, second.hasColumn ? second.col : 0},
               {second.hasRow ? second.row : kMaxRows - 1, second.hasColumn ? second.col : kMaxColumns - 1}};
    // "C3:A1" comes out as first (0,0) and last (2,2), the same as "A1:C3".
    return RangeRef::Bounding(a, b);
}

std::string ColumnName(uint32_t col) {
    std::string name;
    // Column names count in base 26 with no zero digit. For col 26, n is 27: (27-1)%26 gives 'A',
    // then n becomes 1 and gives another 'A', so the name is "AA".
    for (uint32_t n = col + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

std::string CellName(CellRef cell) { return ColumnName(cell.col) + std::to_string(cell.row + 1); }

} // namespace office::engine
