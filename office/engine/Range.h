#pragma once

// A rectangle of cells on a sheet, the unit of every cell operation. A range
// keeps its sheet (and so its workbook) alive. Operations on a closed workbook
// fail; operations that visit cells one by one refuse ranges of more than
// kMaxRangeCells cells. A failing operation changes nothing, except that a
// failure in the middle of a range leaves the cells before it changed.

#include "office/engine/CellRef.h"
#include "office/engine/CellStyle.h"
#include "office/engine/CellValue.h"
#include "office/engine/Status.h"

#include <memory>
#include <string>
#include <string_view>

namespace office::engine {

class Worksheet;
struct Cell;

class Range {
public:
    Range(std::shared_ptr<Worksheet> sheet, RangeRef ref) : sheet_(std::move(sheet)), ref_(ref) {}

    Worksheet& sheet() const { return *sheet_; }
    const RangeRef& ref() const { return ref_; }
    // "B2" or "A1:D3".
    std::string address() const;

    // --- Values -------------------------------------------------------------------
    // Stores the value as given in every cell; an empty text empties the cells.
    // A date put into a General cell gives the cell a date format.
    Status setValue(const CellValue& value);
    // Puts a text as the spreadsheet takes an assigned text: into a cell whose
    // number format is "@" it goes as text; elsewhere a plain decimal number
    // becomes a number and "TRUE" or "FALSE" (any case) a boolean. No formulas
    // are evaluated: a text starting with "=" stays text.
    Status setText(std::string_view text);
    // The value of a single-cell range.
    Result<CellValue> value() const;

    // --- Styles -------------------------------------------------------------------
    Status setStyle(StyleField field, const PropertyValue& value);
    // The field's value when every cell of the range has the same.
    Result<PropertyValue> style(StyleField field) const;

    // --- Columns and rows -------------------------------------------------------------
    // In characters, 0 to 255; 0 hides the columns.
    Status setColumnWidth(double width);
    Result<double> columnWidth() const;
    // In points, 0 to 409; 0 hides the rows.
    Status setRowHeight(double height);
    Result<double> rowHeight() const;
    // Fits each column of the range to the widest text it has held; a column
    // that never held anything returns to the standard width.
    Status autoFitColumns();

private:
    template <class F> Status forEachCell(F&& visit);
    Status checkSize() const;

    std::shared_ptr<Worksheet> sheet_;
    RangeRef ref_;
};

} // namespace office::engine
