/*
 * A Qt table model over the list's rows, with a shown-row count that can trail the stored rows.
 * Rows appended at or past the shown end are stored at once but announced to views only when the
 * single-shot frame timer runs flushUpdates. That flush also emits one dataChanged covering every
 * cell marked dirty since the last one. Inserts before the shown end flush first, and column
 * changes reset the model, so the views' row numbers stay in step. Tints and groups never remove
 * rows; they call visibilityChanged_ with a row range so the callback can hide or show those rows.
 */
#include "units/ListViewModel.h"

#include "runtime/Gbk.h"
#include "runtime/window/QtColour.h"
#include "units/RowTint.h"

#include <QBrush>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cctype>

namespace units {
namespace {

// A text colour equal to this value means the list has no text colour of its own.
constexpr uint32_t kDefaultColour = 0xFF000000;
// Info tips are copied into a buffer of this size, terminator included.
constexpr size_t kTipBufferSize = 1024;
// Sort style: 1 ascending, 2 descending.
constexpr int32_t kSortAscending = 1;
constexpr int32_t kSortDescending = 2;
// State image numbers of an unchecked and a checked check box.
constexpr int32_t kUnchecked = 1;
constexpr int32_t kChecked = 2;

// Pure ASCII goes straight through Latin-1; anything else is converted from GBK to UTF-8 first.
QString ToQString(std::string_view gbk) {
    if (gbk.empty())
        return {};
    bool ascii = std::all_of(gbk.begin(), gbk.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
    return QString::fromStdString(rt::GbkToUtf8(gbk));
}

// Case-insensitive byte order, as the control sorts captions.
int CompareCaptions(std::string_view a, std::string_view b) {
    // Bytes are compared up to the shorter length, then the shorter text sorts first: "ab" before
    // "abc", and "B" after "a".
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

ListViewModel::ListViewModel() : textBackColour_(Qt::white) {
    // Single-shot at kFrameInterval: changes made within one interval share one flush.
    frameTimer_.setSingleShot(true);
    frameTimer_.setInterval(kFrameInterval);
    // The timer is a member, so it cannot fire after the model, and `this`, are gone.
    QObject::connect(&frameTimer_, &QTimer::timeout, this, [this] { flushUpdates(); });
}

// --- Rows ---------------------------------------------------------------------------

int32_t ListViewModel::insertRow(int32_t position, std::string_view caption, int32_t image, int32_t stateImage,
                                 int32_t indent, int32_t data) {
    int32_t total = rowTotal();
    // In a sorted list the caption decides the position and the requested one is ignored. In an
    // unsorted list any position outside 0 to total, -1 included, appends.
    if (sortOrder_ == kSortAscending || sortOrder_ == kSortDescending)
        position = sortedPosition(caption);
    else if (position < 0 || position > total)
        position = total;

    ListRow row;
    if (!caption.empty())
        row.cells.setText(0, caption);
    row.image = image;
    row.stateImage = stateImage;
    row.indent = indent;
    row.data = data;

    // Rows at or past the shown end join the pending append; others are inserted now.
    if (static_cast<size_t>(position) >= shownRows_) {
        // With 10 rows shown and 12 stored, a row inserted at 10 or 11 just joins the pending
        // ones; views learn of it at the next flush.
        rows_.insert(rows_.begin() + position, std::move(row));
        scheduleFlush();
    } else {
        // Pending rows and the dirty rectangle are announced with their current numbers before
        // this insert shifts them.
        flushUpdates();
        beginInsertRows({}, position, position);
        rows_.insert(rows_.begin() + position, std::move(row));
        // The row lands inside the shown range, so that range grows by one.
        ++shownRows_;
        endInsertRows();
    }
    return position;
}

void ListViewModel::removeAllRows() {
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    rowTips_.clear();
    rowTipIds_.clear();
    shownRows_ = 0;
    // The old cells are gone, so no dirty rectangle is kept. A timer still running then flushes
    // nothing, since no rows remain.
    dirty_ = false;
    endResetModel();
}

const ListRow* ListViewModel::row(int32_t index) const {
    // Pending rows count too, so commands reach rows the views have not seen yet.
    return index >= 0 && index < rowTotal() ? &rows_[static_cast<size_t>(index)] : nullptr;
}

std::string_view ListViewModel::cellText(int32_t row, int32_t column) const {
    const ListRow* r = this->row(row);
    if (!r || column < 0 || column >= cellColumnLimit())
        return {};
    return r->cells.text(column);
}

bool ListViewModel::setCellText(int32_t row, int32_t column, std::string_view text) {
    if (!this->row(row) || column < 0 || column >= cellColumnLimit())
        return false;
    rows_[static_cast<size_t>(row)].cells.setText(column, text);
    // A cell in a pending row is not marked; it is drawn fresh when the row is announced.
    markDirty(row, column);
    return true;
}

bool ListViewModel::setCellImage(int32_t row, int32_t column, int32_t image) {
    if (!this->row(row) || column < 0 || column >= cellColumnLimit())
        return false;
    // Column 0's image belongs to the row; other columns keep theirs in the cells.
    if (column == 0)
        rows_[static_cast<size_t>(row)].image = image;
    else
        rows_[static_cast<size_t>(row)].cells.setImage(column, image);
    markDirty(row, column);
    return true;
}

void ListViewModel::setStateImage(int32_t row, int32_t stateImage) {
    if (!this->row(row))
        return;
    rows_[static_cast<size_t>(row)].stateImage = stateImage;
    markDirty(row, 0);
}

bool ListViewModel::setRowTint(int32_t row, int32_t tint) {
    if (!this->row(row))
        return false;
    ListRow& r = rows_[static_cast<size_t>(row)];
    bool wasHidden = rowHidden(row);
    // A tint outside 1 to kRowTintCount−1 becomes 0, so kRowTintCount itself gives 0.
    r.tint = static_cast<uint8_t>(tint > 0 && tint < kRowTintCount ? tint : 0);
    // The tint colours the whole row.
    markDirty(row, 0);
    // Marking the first and last column makes the dirty rectangle span the whole row.
    markDirty(row, std::max(columnCount() - 1, 0));
    // The callback runs only when the row's hidden state flips and the views know the row. Pending
    // rows are reported when flushUpdates announces them.
    if (wasHidden != rowHidden(row) && static_cast<size_t>(row) < shownRows_ && visibilityChanged_)
        visibilityChanged_(row, row);
    return true;
}

bool ListViewModel::setRowTip(int32_t row, std::string_view tip) {
    if (!this->row(row))
        return false;
    int32_t id = -1;
    if (!tip.empty()) {
        // Equal texts share one id, which is their index in rowTips_. An empty text sets -1, so
        // the row has no tip of its own.
        auto [it, added] = rowTipIds_.try_emplace(std::string(tip), static_cast<int32_t>(rowTips_.size()));
        if (added)
            rowTips_.emplace_back(tip);
        id = it->second;
    }
    rows_[static_cast<size_t>(row)].tip = id;
    return true;
}

void ListViewModel::setHiddenTints(uint32_t mask) {
    // Setting the same mask does nothing. Otherwise every shown row is reported, since any of them
    // may change.
    if (mask == hiddenTints_)
        return;
    hiddenTints_ = mask;
    if (shownRows_ > 0 && visibilityChanged_)
        visibilityChanged_(0, static_cast<int32_t>(shownRows_) - 1);
}

bool ListViewModel::setRowGroup(int32_t row, int32_t group) {
    if (!this->row(row))
        return false;
    bool wasHidden = rowHidden(row);
    // A group outside 0 to 31 becomes 0, which keeps the shift in rowHidden under 32.
    rows_[static_cast<size_t>(row)].group = static_cast<uint8_t>(group >= 0 && group < 32 ? group : 0);
    if (wasHidden != rowHidden(row) && static_cast<size_t>(row) < shownRows_ && visibilityChanged_)
        visibilityChanged_(row, row);
    return true;
}

bool ListViewModel::setRowBold(int32_t row, bool bold) {
    if (!this->row(row))
        return false;
    rows_[static_cast<size_t>(row)].bold = bold;
    markDirty(row, 0);
    markDirty(row, std::max(columnCount() - 1, 0));
    return true;
}

void ListViewModel::setHiddenGroups(uint32_t mask) {
    if (mask == hiddenGroups_)
        return;
    hiddenGroups_ = mask;
    if (shownRows_ > 0 && visibilityChanged_)
        visibilityChanged_(0, static_cast<int32_t>(shownRows_) - 1);
}

bool ListViewModel::rowHidden(int32_t row) const {
    const ListRow* r = this->row(row);
    // The row's tint and group each pick one bit of their mask. With hiddenGroups_ = 0b100, rows
    // of group 2 are hidden. A missing row is never hidden.
    return r && ((hiddenTints_ >> r->tint & 1u) || (hiddenGroups_ >> r->group & 1u));
}

int32_t ListViewModel::sortedPosition(std::string_view caption) const {
    // partition_point needs rows_ already ordered as `before` expects, which sorted inserts
    // maintain. A new caption goes after equal ones: inserting "b" into a, b, b, c ascending gives
    // position 3.
    auto before = [&](const ListRow& row) {
        int c = CompareCaptions(row.cells.text(0), caption);
        return sortOrder_ == kSortAscending ? c <= 0 : c >= 0;
    };
    auto it = std::partition_point(rows_.begin(), rows_.end(), before);
    return static_cast<int32_t>(it - rows_.begin());
}

// --- Columns and appearance ------------------------------------------------------------

void ListViewModel::setColumns(std::vector<ListColumn> columns, bool hasHeader) {
    // A reset tells the views everything, pending rows and cells included.
    beginResetModel();
    // The reset covers all pending work, so no flush is left to run.
    frameTimer_.stop();
    shownRows_ = rows_.size();
    dirty_ = false;
    columns_ = std::move(columns);
    hasHeader_ = hasHeader;
    endResetModel();
}

void ListViewModel::setImageLists(std::optional<ListImageList> rowImages, std::optional<ListImageList> stateImages,
                                  std::optional<ListImageList> headerImages) {
    rowImages_ = std::move(rowImages);
    stateImages_ = std::move(stateImages);
    headerImages_ = std::move(headerImages);
    // Images appear in every cell's decoration and in the header, so both are refreshed.
    repaintAll();
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ListViewModel::setColours(uint32_t text, uint32_t textBack) {
    textColour_ = text == kDefaultColour ? std::nullopt : std::optional<QColor>(rt::ToQColor(text));
    textBackColour_ = rt::ToQColor(textBack);
    repaintAll();
}

void ListViewModel::setCheckBoxes(bool on) {
    checkBoxes_ = on;
    repaintAll();
}

void ListViewModel::repaintAll() {
    // With nothing shown there is nothing to repaint; rows announced later are drawn fresh anyway.
    if (shownRows_ == 0 || columnCount() == 0)
        return;
    dirty_ = true;
    dirtyTop_ = 0;
    dirtyLeft_ = 0;
    dirtyBottom_ = static_cast<int32_t>(shownRows_) - 1;
    dirtyRight_ = columnCount() - 1;
    scheduleFlush();
}

// --- Coalesced updates ------------------------------------------------------------------

void ListViewModel::scheduleFlush() {
    // An active timer is not restarted, so a steady stream of changes cannot keep postponing the
    // flush.
    if (!frameTimer_.isActive())
        frameTimer_.start();
}

void ListViewModel::markDirty(int32_t row, int32_t column) {
    // Rows the views have not been told about yet are drawn fresh when they are.
    if (static_cast<size_t>(row) >= shownRows_ || column >= columnCount())
        return;
    // The first dirty cell starts the rectangle and later ones widen it: (2,1) and then (5,0) give
    // rows 2 to 5 and columns 0 to 1.
    if (!dirty_) {
        dirty_ = true;
        dirtyTop_ = dirtyBottom_ = row;
        dirtyLeft_ = dirtyRight_ = column;
    } else {
        dirtyTop_ = std::min(dirtyTop_, row);
        dirtyBottom_ = std::max(dirtyBottom_, row);
        dirtyLeft_ = std::min(dirtyLeft_, column);
        dirtyRight_ = std::max(dirtyRight_, column);
    }
    scheduleFlush();
}

void ListViewModel::flushUpdates() {
    // Stopped so a direct call from insertRow leaves no second flush pending.
    frameTimer_.stop();
    if (dirty_) {
        dirty_ = false;
        emit dataChanged(index(dirtyTop_, dirtyLeft_), index(dirtyBottom_, dirtyRight_));
    }
    if (shownRows_ < rows_.size()) {
        auto first = static_cast<int32_t>(shownRows_);
        // All pending rows are announced in one insert, from the old shown end to the last stored
        // row.
        beginInsertRows({}, static_cast<int>(shownRows_), static_cast<int>(rows_.size()) - 1);
        shownRows_ = rows_.size();
        endInsertRows();
        if (hidesRows() && visibilityChanged_)
            visibilityChanged_(first, static_cast<int32_t>(shownRows_) - 1);
    }
}

// --- QAbstractTableModel -----------------------------------------------------------------

int ListViewModel::rowCount(const QModelIndex& parent) const {
    // Pending rows are not yet counted. The table is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(shownRows_);
}

int ListViewModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // A header shows its columns (none: nothing); the other views show column 0.
    return hasHeader_ ? static_cast<int>(columns_.size()) : 1;
}

QVariant ListViewModel::decoration(const ListRow& row, int column) const {
    // An image index outside the row image list gives a null pixmap.
    int32_t image = column == 0 ? row.image : row.cells.image(column);
    QPixmap picture =
        rowImages_ && rowImages_->contains(image) ? rowImages_->images[static_cast<size_t>(image)] : QPixmap();
    // Check boxes draw the state themselves; other state images go left of the image.
    int32_t state = row.stateImage - 1;
    // The state picture is drawn only in column 0, only without check boxes, and only for a valid
    // state index.
    if (column != 0 || checkBoxes_ || !stateImages_ || !stateImages_->contains(state))
        return picture.isNull() ? QVariant() : QVariant(picture);
    const QPixmap& statePicture = stateImages_->images[static_cast<size_t>(state)];
    // The pictures sit side by side: a 16×16 state picture and a 32×32 image give 48×32. Without
    // an image, only the state picture is drawn.
    QPixmap both(statePicture.width() + picture.width(), std::max(statePicture.height(), picture.height()));
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, statePicture);
    if (!picture.isNull())
        painter.drawPixmap(statePicture.width(), 0, picture);
    return both;
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const {
    const ListRow* r = row(index.row());
    // Columns at or past cellColumnLimit() have no data in any role.
    if (!r || index.column() >= cellColumnLimit())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return ToQString(r->cells.text(index.column()));
    case Qt::DecorationRole:
        return decoration(*r, index.column());
    case Qt::CheckStateRole:
        // Only state image 2 shows as checked; every other value shows as unchecked.
        if (checkBoxes_ && index.column() == 0)
            return r->stateImage == kChecked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        // Without a text colour of its own the list writes in whatever reads on the row,
        // not in the palette's text colour: the rows keep their own light background
        // under a dark palette.
        return QBrush(textColour_ ? *textColour_
                                  : ReadableText(TintedBackground(static_cast<RowTint>(r->tint), textBackColour_)));
    case Qt::BackgroundRole:
        return QBrush(TintedBackground(static_cast<RowTint>(r->tint), textBackColour_));
    case Qt::FontRole: {
        if (!r->bold)
            return {};
        // Only the weight: the view's own font gives the rest.
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::TextAlignmentRole: {
        // Without a column record the view's default alignment applies.
        if (static_cast<size_t>(index.column()) >= columns_.size())
            return {};
        ColumnAlignment a = columns_[static_cast<size_t>(index.column())].alignment;
        Qt::Alignment h = a == ColumnAlignment::Centre  ? Qt::AlignHCenter
                          : a == ColumnAlignment::Right ? Qt::AlignRight
                                                        : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case Qt::ToolTipRole: {
        // The row's own tip comes first. Otherwise the per-row entry in tips_ is used, cut to 1023
        // bytes, so a 2000-byte tip shows only its first 1023.
        if (r->tip >= 0)
            return ToQString(rowTips_[static_cast<size_t>(r->tip)]);
        if (static_cast<size_t>(index.row()) >= tips_.size() || tips_[static_cast<size_t>(index.row())].empty())
            return {};
        std::string_view tip = tips_[static_cast<size_t>(index.row())];
        return ToQString(tip.substr(0, kTipBufferSize - 1));
    }
    default:
        return {};
    }
}

bool ListViewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!row(index.row()))
        return false;
    if (role == Qt::CheckStateRole && checkBoxes_ && index.column() == 0) {
        // A partially checked value counts as unchecked.
        bool checked = value.value<Qt::CheckState>() == Qt::Checked;
        setStateImage(index.row(), checked ? kChecked : kUnchecked);
        return true;
    }
    // Edited text goes back to GBK before it is stored, and gets the same range checks as the
    // command.
    if (role == Qt::EditRole)
        return setCellText(index.row(), index.column(), rt::Utf8ToGbk(value.toString().toStdString()));
    return false;
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal sections that have a column record carry header data.
    if (orientation != Qt::Horizontal || section < 0 || static_cast<size_t>(section) >= columns_.size())
        return {};
    const ListColumn& column = columns_[static_cast<size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(column.title);
    case Qt::DecorationRole:
        if (headerImages_ && headerImages_->contains(column.image))
            return headerImages_->images[static_cast<size_t>(column.image)];
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue((column.alignment == ColumnAlignment::Centre  ? Qt::AlignHCenter
                                    : column.alignment == ColumnAlignment::Right ? Qt::AlignRight
                                                                                 : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only column 0 can be edited or checked; the other columns are only enabled and selectable.
    if (index.column() == 0) {
        if (editableLabels_)
            f |= Qt::ItemIsEditable;
        if (checkBoxes_)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

} // namespace units
