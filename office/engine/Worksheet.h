#pragma once

// One sheet: its cells, column widths, row heights and name. Cells are changed
// through Range; the writers and tests read them here.
//
// Auto-fit works from the widest text each column has held: every write of a
// cell measures its text once and raises the column's mark, so fitting a
// column costs the same whatever the number of rows.

#include "office/engine/CellRef.h"
#include "office/engine/CellStore.h"
#include "office/engine/CellValue.h"
#include "office/engine/Status.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace office::engine {

class Range;
class Workbook;

// The limits of one cell, as the spreadsheet sets them.
inline constexpr size_t kMaxTextLength = 32'767; // UTF-16 units
inline constexpr double kMaxColumnWidth = 255;   // characters
inline constexpr double kMaxRowHeight = 409;     // points
// A new sheet's standard column width, in characters.
inline constexpr double kDefaultColumnWidth = 8.43;
// A range that sets or reads cells one by one may hold at most this many.
inline constexpr uint64_t kMaxRangeCells = uint64_t(1) << 22;

struct ColumnInfo {
    float width = -1; // characters; below 0 the sheet's standard width
    float widest = 0; // the widest text the column has held, in characters
};

class Worksheet {
    struct Passkey {};
    friend class Workbook;

public:
    Worksheet(Passkey, Workbook& book, std::string name);

    Workbook& workbook() const { return book_; }
    // A pointer that keeps the workbook alive.
    std::shared_ptr<Worksheet> shared();

    const std::string& name() const { return name_; }
    // 1 to 31 characters, none of []:*?/\, not starting or ending with an
    // apostrophe, not "History", and unique within the workbook ignoring case.
    Status setName(std::string_view name);
    // The position in the workbook, from 1.
    int index() const;

    // A range in A1 notation, or the bounding range of two such (Range(cell1, cell2)).
    Result<Range> range(std::string_view a1);
    Result<Range> range(std::string_view cell1, std::string_view cell2);
    Range range(const RangeRef& ref);

    double standardWidth() const { return standardWidth_; }
    Status setStandardWidth(double width);
    // The default row height in points, set by the workbook's font size.
    double standardHeight() const;
    const std::string& backgroundPicture() const { return background_; }
    // An existing PNG, JPEG, BMP or GIF file, or "" to remove the picture.
    Status setBackgroundPicture(std::string_view fileName);
    int zoom() const { return zoom_; }
    Status setZoom(int percent);

    // --- Reading -------------------------------------------------------------------
    const CellStore& cells() const { return cells_; }
    CellValue value(CellRef ref) const;
    uint16_t styleAt(CellRef ref) const;
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    // The width of a column in characters, explicit or standard.
    double columnWidth(uint32_t col) const;
    // The height of a row in points, explicit or standard.
    double rowHeight(uint32_t row) const;

private:
    friend class Range;

    ColumnInfo& column(uint32_t col);
    // The width in characters that a cell's content needs in its font.
    double contentWidth(const Cell& cell) const;
    void noteWidth(const Cell& cell);

    Workbook& book_;
    std::string name_;
    CellStore cells_;
    std::vector<ColumnInfo> columns_;
    double standardWidth_ = kDefaultColumnWidth;
    std::string background_;
    int zoom_ = 100;
};

} // namespace office::engine
