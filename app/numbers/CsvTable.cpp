/*
 * Splits decoded text into the cells of a readers::CellTable. Separator picks the delimiter, then
 * ParseCsv walks the text once, keeping the quote state and the current row and column.
 */
#include "CsvTable.h"

namespace app {
namespace {

char Separator(std::string_view text, bool tabFirst) {
    // With tabFirst a tab anywhere wins. Otherwise only the first line decides: comma, then tab,
    // then semicolon, else comma.
    if (tabFirst && text.find('\t') != std::string_view::npos)
        return '\t';
    std::string_view firstLine = text.substr(0, text.find('\n'));
    if (firstLine.find(',') != std::string_view::npos)
        return ',';
    if (firstLine.find('\t') != std::string_view::npos)
        return '\t';
    if (firstLine.find(';') != std::string_view::npos)
        return ';';
    return ',';
}

} // namespace

readers::CellTable ParseCsv(std::string_view text, bool tabFirst) {
    const char separator = Separator(text, tabFirst);
    readers::CellTable table;
    size_t row = 0, column = 0;
    std::string field;
    bool quoted = false;
    // Empty fields are stored too, so later cells keep their column.
    auto endField = [&] {
        readers::PutCell(table, row, column, field);
        field.clear();
        ++column;
    };
    // A field is gathered only a little past the longest text a cell keeps: the table
    // marks a longer one as not kept whatever its length.
    auto add = [&](char c) {
        // The "<=" lets one byte past the limit in, so an overlong field exceeds kMaxKeptCellBytes
        // and PutCell can mark it not kept.
        if (field.size() <= readers::kMaxKeptCellBytes)
            field += c;
    };
    // Parsing stops as soon as the table reports a problem.
    for (size_t i = 0; i < text.size() && table.problem().empty(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"')
                add(c);
            else if (i + 1 < text.size() && text[i + 1] == '"')
                add(text[++i]);
            else
                quoted = false;
        } else if (c == '"') {
            // A quote opens quoting anywhere in a field: ab"c,d"e becomes the single field abc,de.
            quoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as one break, and a lone CR also ends a record.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            endField();
            ++row;
            column = 0;
        } else {
            add(c);
        }
    }
    // This stores a last record that has no trailing break. An empty field after a final separator
    // is not stored.
    if (!field.empty())
        endField();
    return table;
}

} // namespace app
