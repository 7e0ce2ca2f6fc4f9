#pragma once

// The list view's rows and columns, shown by whichever view the unit has.
//
// Rows live here in a std::vector, so the view can be replaced (a new view type)
// without losing them, and a large list stays small.
//
// Updates are coalesced: a batch writes cells and appends rows far faster than a
// list can repaint, so the model records what changed and tells its views once
// per frame (kFrameInterval) from a timer: appended rows in one insertion, and
// written cells as one changed range. Until then the views see the rows they were
// last told about; the commands always see every row. An insertion before the end
// of the shown rows, a deletion and anything that needs the views to be current
// (selection) flush first.

#include "units/ListRow.h"
#include "units/ListViewImageList.h"
#include "units/ListViewRecords.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace units {

class ListViewModel final : public QAbstractTableModel {
public:
    static constexpr std::chrono::milliseconds kFrameInterval{16};

    ListViewModel();

    // --- Rows, as the commands see them ---
    int32_t rowTotal() const { return static_cast<int32_t>(rows_.size()); }
    // Inserts a row at `position` (past the end: appends; with a sort order, the row goes
    // where its caption sorts) and answers its index.
    int32_t insertRow(int32_t position, std::string_view caption, int32_t image, int32_t stateImage, int32_t indent,
                      int32_t data);
    void removeAllRows();
    // Empty when the row or the column does not exist.
    std::string_view cellText(int32_t row, int32_t column) const;
    // False (nothing changes) when the row or the column does not exist.
    bool setCellText(int32_t row, int32_t column, std::string_view text);
    bool setCellImage(int32_t row, int32_t column, int32_t image);
    const ListRow* row(int32_t index) const;
    // 1-based state image number of a row (0: none).
    void setStateImage(int32_t row, int32_t stateImage);

    // --- Row tints, tips and the tint filter ---
    // A tint number past the palette is none. False when the row does not exist.
    bool setRowTint(int32_t row, int32_t tint);
    // The row's tooltip (GBK; empty removes it). Equal tips are held once.
    bool setRowTip(int32_t row, std::string_view tip);
    // Hides from the views the rows whose tint's bit (1 << tint) is set; the commands still
    // see every row.
    void setHiddenTints(uint32_t mask);
    // The row's group (0-31; others are 0) and its bold text. False when the row does not exist.
    bool setRowGroup(int32_t row, int32_t group);
    bool setRowBold(int32_t row, bool bold);
    // Hides from the views the rows whose group's bit (1 << group) is set, as the tints do.
    void setHiddenGroups(uint32_t mask);
    // Whether some rows may be hidden (a tint or a group is).
    bool hidesRows() const { return hiddenTints_ || hiddenGroups_; }
    bool rowHidden(int32_t row) const;
    // Told which shown rows may have changed visibility (first, last; inclusive).
    void setVisibilityListener(std::function<void(int32_t, int32_t)> listener) {
        visibilityChanged_ = std::move(listener);
    }

    // --- Columns ---
    // The header columns; hasHeader is false for views without a header control.
    void setColumns(std::vector<ListColumn> columns, bool hasHeader);
    const std::vector<ListColumn>& columns() const { return columns_; }
    bool hasHeader() const { return hasHeader_; }
    // Columns that cells may be written to: the header's, and column 0 always.
    int32_t cellColumnLimit() const { return std::max<int32_t>(1, static_cast<int32_t>(columns_.size())); }

    // --- Appearance ---
    void setImageLists(std::optional<ListImageList> rowImages, std::optional<ListImageList> stateImages,
                       std::optional<ListImageList> headerImages);
    const std::optional<ListImageList>& rowImages() const { return rowImages_; }
    const std::optional<ListImageList>& stateImages() const { return stateImages_; }
    // Colours as passed to the control; the text colour may be 0xFF000000 (default).
    void setColours(uint32_t text, uint32_t textBack);
    void setCheckBoxes(bool on);
    void setEditableLabels(bool on) { editableLabels_ = on; }
    void setSortOrder(int32_t order) { sortOrder_ = order; }
    void setTips(std::vector<std::string> tips) { tips_ = std::move(tips); }
    // Repaints every shown cell (colours, fonts or images changed).
    void repaintAll();

    // Tells the views now what the frame timer would tell them later.
    void flushUpdates();
    bool updatesPending() const { return shownRows_ != rows_.size() || dirty_; }

    // --- QAbstractTableModel ---
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void scheduleFlush();
    void markDirty(int32_t row, int32_t column);
    int32_t sortedPosition(std::string_view caption) const;
    QVariant decoration(const ListRow& row, int column) const;

    std::vector<ListRow> rows_;
    size_t shownRows_ = 0; // rows the views have been told about
    bool dirty_ = false;
    int32_t dirtyTop_ = 0, dirtyBottom_ = 0, dirtyLeft_ = 0, dirtyRight_ = 0;
    QTimer frameTimer_;

    std::vector<ListColumn> columns_;
    bool hasHeader_ = false;
    std::optional<ListImageList> rowImages_, stateImages_, headerImages_;
    std::optional<QColor> textColour_; // none: the palette's
    QColor textBackColour_;
    bool checkBoxes_ = false;
    bool editableLabels_ = false;
    int32_t sortOrder_ = 0;
    std::vector<std::string> tips_;    // by row number, from InitialRows
    std::vector<std::string> rowTips_; // distinct texts of the rows' own tips
    std::unordered_map<std::string, int32_t> rowTipIds_;
    uint32_t hiddenTints_ = 0;
    uint32_t hiddenGroups_ = 0;
    std::function<void(int32_t, int32_t)> visibilityChanged_;
};

} // namespace units
