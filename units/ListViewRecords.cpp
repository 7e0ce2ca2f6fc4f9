/*
 * Parses and writes the two record lists held in the list view's byte blocks: header columns and
 * initial rows. Both parsers walk the block with RecordCursor, make sure a record's fixed part is
 * there before reading it, and stop quietly at the first record that is cut short, keeping the
 * records already read. Initial rows are a flat list of records in which a flag byte tells a row
 * apart from the extra cells that follow it. The writers emit the same fields in the same order.
 */
#include "units/ListViewRecords.h"

#include "units/ListViewBytes.h"

#include <optional>

namespace units {
namespace {

// One flag byte plus three words: 1 + 3 × 4 = 13.
constexpr size_t kColumnFixedSize = 13;
// One flag byte plus four words: 1 + 4 × 4 = 17.
constexpr size_t kRowFixedSize = 17;

// A cursor over a block that answers nothing once a field would run past the end.
class RecordCursor {
public:
    explicit RecordCursor(std::string_view block) : block_(block) {}

    bool atEnd() const { return pos_ >= block_.size(); }
    // Assumes pos_ has not passed the end; the parsers test atEnd() first.
    bool has(size_t n) const { return block_.size() - pos_ >= n; }
    // byte() and word() do no bounds checks of their own; callers must test has() for the whole
    // fixed part first.
    uint8_t byte() { return static_cast<uint8_t>(block_[pos_++]); }
    int32_t word() {
        auto v = static_cast<int32_t>(LoadU32(block_, pos_));
        pos_ += 4;
        return v;
    }
    std::optional<std::string> text() {
        // A text without a terminating zero byte yields nothing, which the parsers treat as the
        // end of the block.
        size_t end = block_.find('\0', pos_);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string out(block_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return out;
    }

private:
    std::string_view block_;
    size_t pos_ = 0;
};

// Only 1 and 2 are recognised; any other stored value, including negative ones, reads as Left.
ColumnAlignment AlignmentOf(int32_t stored) {
    switch (stored) {
    case 1:
        return ColumnAlignment::Centre;
    case 2:
        return ColumnAlignment::Right;
    default:
        return ColumnAlignment::Left;
    }
}

} // namespace

std::vector<ListColumn> ParseColumns(std::string_view block) {
    std::vector<ListColumn> columns;
    RecordCursor c(block);
    while (!c.atEnd() && c.has(kColumnFixedSize)) {
        ListColumn column;
        column.imageOnRight = c.byte() != 0;
        column.image = c.word();
        column.alignment = AlignmentOf(c.word());
        column.width = c.word();
        auto title = c.text();
        if (!title)
            break;
        column.title = std::move(*title);
        columns.push_back(std::move(column));
    }
    return columns;
}

std::string WriteColumns(const std::vector<ListColumn>& columns) {
    std::string out;
    for (const ListColumn& column : columns) {
        out.push_back(column.imageOnRight ? 1 : 0);
        AppendI32(out, column.image);
        AppendI32(out, static_cast<int32_t>(column.alignment));
        AppendI32(out, column.width);
        AppendText(out, column.title);
    }
    return out;
}

std::vector<InitialRow> ParseInitialRows(std::string_view block) {
    std::vector<InitialRow> rows;
    RecordCursor c(block);
    while (!c.atEnd() && c.has(kRowFixedSize)) {
        // Flag 0 starts a new row; any other value adds a cell to the row before it.
        bool startsRow = c.byte() == 0;
        int32_t image = c.word();
        int32_t stateImage = c.word();
        int32_t indent = c.word();
        int32_t data = c.word();
        auto text = c.text();
        // The tip is read only after the text, so a cell record also consumes a tip field.
        auto tip = text ? c.text() : std::nullopt;
        if (!tip)
            break;
        if (startsRow) {
            rows.push_back({image, stateImage, indent, data, std::move(*text), std::move(*tip), {}});
        } else if (!rows.empty()) {
            rows.back().cells.push_back({image, std::move(*text)});
        }
    }
    return rows;
}

std::string WriteInitialRows(const std::vector<InitialRow>& rows) {
    std::string out;
    auto record = [&](bool startsRow, int32_t image, int32_t state, int32_t indent, int32_t data, std::string_view text,
                      std::string_view tip) {
        out.push_back(startsRow ? 0 : 1);
        AppendI32(out, image);
        AppendI32(out, state);
        AppendI32(out, indent);
        AppendI32(out, data);
        AppendText(out, text);
        AppendText(out, tip);
    };
    for (const InitialRow& row : rows) {
        record(true, row.image, row.stateImage, row.indent, row.data, row.text, row.tip);
        for (const InitialCell& cell : row.cells)
            record(false, cell.image, -1, 0, 0, cell.text, {});
    }
    return out;
}

} // namespace units
