// Building the list view's Qt view from its properties, and the styles that
// change live.

#include "runtime/Gates.h"
#include "runtime/window/LogicalFont.h"
#include "runtime/window/QtColour.h"
#include "units/ListView.h"
#include "units/ListViewDelegate.h"
#include "units/ListViewInput.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QListView>
#include <QTableView>

namespace units {
namespace {

// The marker colour that ResolveColour swaps for the application palette's button colour; every
// other value is used as it stands.
constexpr uint32_t kButtonFaceColour = 0xFF000000;
// Fallback icon edges for applyImages when no row image list loads: 32 for large icons, 16 for
// every other view.
constexpr int kLargeIconSize = 32;
constexpr int kSmallIconSize = 16;
// Pixels added to the taller of font height and image height in fitRowHeight.
constexpr int kRowPadding = 4;
// The font property is read only when its byte count equals this record exactly; any other length
// leaves the default GUI font.
constexpr size_t kFontRecordSize = sizeof(rt::LogicalFont);

// The frame settings that applyBorder copies onto the view for one border style.
struct BorderLook {
    QFrame::Shape shape;
    QFrame::Shadow shadow;
    int lineWidth;
};
// Indexed by `Border`.
constexpr BorderLook kBorderLooks[] = {
    {QFrame::NoFrame, QFrame::Plain, 0},      // none
    {QFrame::StyledPanel, QFrame::Sunken, 2}, // sunken client edge
    {QFrame::Panel, QFrame::Raised, 2},       // raised dialog frame
    {QFrame::Panel, QFrame::Sunken, 1},       // thin static edge
    {QFrame::WinPanel, QFrame::Sunken, 2},    // client edge inside a dialog frame
    {QFrame::Box, QFrame::Plain, 1},          // plain border
};

// The palette is read at the time of the call, so a marker colour follows the palette as it is
// when the view is built or the colours are reapplied.
uint32_t ResolveColour(uint32_t colour) {
    return colour == kButtonFaceColour ? rt::ToColourRef(QApplication::palette().color(QPalette::Button)) : colour;
}

// Suspends event dispatch while the view is replaced, as the runtime does around a re-creation.
class EventSuspension {
public:
    // Suspends in the constructor and resumes in the destructor, so every way out of buildView
    // resumes events. Copying is deleted, so one suspension always pairs with one resume.
    EventSuspension() { rt::RuntimeNotify(rt::notify::kSuspendEvents, 0, 0); }
    ~EventSuspension() { rt::RuntimeNotify(rt::notify::kResumeEvents, 0, 0); }
    EventSuspension(const EventSuspension&) = delete;
    EventSuspension& operator=(const EventSuspension&) = delete;
};

} // namespace

// Replaces the current view with a new one over the same model, so rows survive. The model is set
// up before the view attaches, and view_ is assigned before configureReport or configureIcons
// runs, because both read it.
void ListView::buildView() {
    EventSuspension suspended;
    QWidget* frame = widget();
    // Read before releaseView deletes the view; the focus is given back to the new view at the
    // end.
    bool hadFocus = view_ && view_->hasFocus();
    releaseView();

    bool report = props_.isReport();
    // Only the report view parses the columns property; the other views get an empty column list.
    model_->setColumns(report ? ParseColumns(props_.columns) : std::vector<ListColumn>{}, report);
    model_->setCheckBoxes(props_.checkBoxes);
    model_->setEditableLabels(props_.editLabels);
    model_->setSortOrder(props_.sortOrder);

    if (report) {
        auto* table = new QTableView(frame);
        view_ = table;
        table->setModel(model_.get());
        configureReport(*table);
    } else {
        auto* list = new QListView(frame);
        view_ = list;
        list->setModel(model_.get());
        configureIcons();
    }
    QAbstractItemView& view = *view_;
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(props_.singleSelection ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
    // Editing starts on a click on an already selected row or on the edit key; the delegate's
    // createEditor then asks LabelEditStarting whether to go on.
    view.setEditTriggers(props_.editLabels ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                           : QAbstractItemView::NoEditTriggers);
    // Both objects take the view as parent and die with it. The input is built after the delegate
    // because it takes the delegate.
    delegate_ = new ListViewDelegate(*this, view);
    view.setItemDelegate(delegate_);
    input_ = new ListViewInput(*this, view, *delegate_);
    frame->layout()->addWidget(&view);
    // Focus given to the unit's frame passes on to the view.
    frame->setFocusProxy(&view);
    view.show(); // a child added to a shown frame is not shown by itself

    // applyFont and applyImages both call fitRowHeight, and the second call sees both the font and
    // the icon size.
    applyFont();
    applyImages();
    applyColours();
    applyBorder();
    applyHotCursor();
    // Hidden rows belong to the view and not to the model, so a new view starts with every row
    // shown until the tint filter is applied again.
    if (model_->hidesRows() && model_->rowCount() > 0)
        applyHiddenRows(0, model_->rowCount() - 1);
    // Runs after setModel, which gives the view the selection model that connectView hooks.
    connectView();
    // The old hint painter was a child of the old view and went with it; this attaches a new one
    // when there is hint text.
    attachEmptyHint();
    if (hadFocus)
        view.setFocus();
    ++viewGeneration_;
}

// Clips the range at the model's row count and touches only rows whose hidden state differs. For
// example, first 0 and last 9 over 5 rows visits rows 0 to 4.
void ListView::applyHiddenRows(int32_t first, int32_t last) {
    auto* table = qobject_cast<QTableView*>(view_.data());
    auto* list = qobject_cast<QListView*>(view_.data());
    for (int32_t row = first; row <= last && row < model_->rowCount(); ++row) {
        bool hide = model_->rowHidden(row);
        if (table && table->isRowHidden(row) != hide)
            table->setRowHidden(row, hide);
        else if (list && list->isRowHidden(row) != hide)
            list->setRowHidden(row, hide);
    }
}

// The input goes first. The delegate is silenced before the view is deleted, so an open editor
// that closes during the teardown raises no LabelEditEnded. The delegate is deleted with the view
// as its child.
void ListView::releaseView() {
    delete input_;
    input_ = nullptr;
    if (delegate_)
        delegate_->silence();
    delegate_ = nullptr;
    delete view_.data();
}

void ListView::configureReport(QTableView& table) {
    QHeaderView& header = *table.horizontalHeader();
    // A minimum of 0 lets a column keep a width of 0 as given, and no last-section stretch keeps
    // the other widths as given; only the fill column stretches.
    header.setMinimumSectionSize(0);
    header.setStretchLastSection(false);
    header.setHighlightSections(false);
    const auto& columns = model_->columns();
    for (size_t i = 0; i < columns.size(); ++i)
        table.setColumnWidth(static_cast<int>(i), columns[i].width);
    // Runs after the widths are set, so the fill column's stretch takes over its given width.
    applyFillColumn();
    applyHeaderStyle();
    // Rows are all one height; fixed sections keep a long list cheap to lay out.
    table.verticalHeader()->hide();
    table.verticalHeader()->setMinimumSectionSize(0);
    // Rows are sized only through the default section size that fitRowHeight sets.
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.setShowGrid(props_.gridLines);
    table.setWordWrap(false);
    table.setCornerButtonEnabled(false);
    table.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// The column is kept in fillColumn_ so the next rebuild applies it again. -1, or any index past
// the last section, matches no section, so every column becomes interactive.
void ListView::setFillColumn(int32_t column) {
    fillColumn_ = column;
    applyFillColumn();
}

// Does nothing outside the report view.
void ListView::applyFillColumn() {
    QTableView* table = reportView();
    if (!table)
        return;
    QHeaderView& header = *table->horizontalHeader();
    for (int i = 0; i < header.count(); ++i)
        header.setSectionResizeMode(i, i == fillColumn_ ? QHeaderView::Stretch : QHeaderView::Interactive);
}

// An icon alignment of 1 lays icons out top to bottom. The list view is always top to bottom.
void ListView::configureIcons() {
    auto& list = static_cast<QListView&>(*view_);
    bool alignLeft = props_.iconAlignment == 1;
    switch (props_.view()) {
    case ListViewType::LargeIcons:
        list.setViewMode(QListView::IconMode);
        list.setFlow(alignLeft ? QListView::TopToBottom : QListView::LeftToRight);
        break;
    case ListViewType::SmallIcons:
        list.setViewMode(QListView::ListMode);
        list.setFlow(alignLeft ? QListView::TopToBottom : QListView::LeftToRight);
        break;
    default:
        list.setViewMode(QListView::ListMode);
        list.setFlow(QListView::TopToBottom);
        break;
    }
    list.setWrapping(true);
    // Auto-arrange and the non-icon views keep items fixed and re-flow them on resize. Otherwise
    // items can be dragged anywhere and keep their places when the view is resized.
    bool arranged = props_.autoArrange || !props_.isIconView();
    list.setMovement(arranged ? QListView::Static : QListView::Free);
    list.setResizeMode(arranged ? QListView::Adjust : QListView::Fixed);
    list.setUniformItemSizes(true);
    applyLabelWrap();
}

void ListView::connectView() {
    // Each connection has the view as its context, so all of them end when releaseView deletes the
    // view.
    QAbstractItemView* view = view_;
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [this](const QModelIndex& current) {
                         // Clearing the current index gives an invalid index and raises nothing.
                         if (current.isValid())
                             raise(ListViewEvent::CurrentRowChanged);
                     });
    // A single click activates under hot tracking; otherwise the view's own activation.
    QObject::connect(view, &QAbstractItemView::activated, view, [this] {
        // Under hot tracking a single click raises RowActivated, and the view's own activation is
        // ignored, so one user action raises the event once.
        if (!props_.hotTracking)
            raise(ListViewEvent::RowActivated);
    });
    QObject::connect(view, &QAbstractItemView::clicked, view, [this] {
        if (props_.hotTracking)
            raise(ListViewEvent::RowActivated);
    });
    QObject::connect(view, &QAbstractItemView::entered, view, [this](const QModelIndex& index) {
        if (!props_.hotTracking || !delegate_)
            return;
        // The cursor is set on each hover, so a change to handCursor takes effect on the next
        // hover.
        view_->viewport()->setCursor(props_.handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Moving within the same row raises nothing more.
        if (delegate_->hotRow() == index.row())
            return;
        delegate_->setHotRow(index.row());
        // Moving the current index also raises CurrentRowChanged through the first connection,
        // before HotRowChanged.
        view_->setCurrentIndex(index); // hot tracking selects the row under the mouse
        view_->viewport()->update();
        raise(ListViewEvent::HotRowChanged, {index.row()});
    });
    // Moving the mouse onto an empty part of the viewport clears the hot row and the cursor
    // without raising an event.
    QObject::connect(view, &QAbstractItemView::viewportEntered, view, [this] {
        if (!props_.hotTracking || !delegate_)
            return;
        view_->viewport()->unsetCursor();
        delegate_->setHotRow(-1);
        view_->viewport()->update();
    });
    if (auto* table = reportView())
        QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, view,
                         [this](int column) { raise(ListViewEvent::ColumnClicked, {column}); });
}

// --- Live styles -------------------------------------------------------------------------

void ListView::applyHeaderStyle() {
    QTableView* table = reportView();
    if (!table)
        return;
    QHeaderView& header = *table->horizontalHeader();
    // A hidden header can be neither clicked nor reordered, whatever the other two properties say.
    bool shown = !props_.hideHeader;
    header.setVisible(shown);
    header.setSectionsClickable(shown && props_.headerClickable);
    header.setSectionsMovable(shown && props_.headerDragDrop);
}

void ListView::applyLabelWrap() {
    // Only icon views wrap labels; the list and report views keep one line.
    if (auto* list = qobject_cast<QListView*>(view_.data()); list && props_.isIconView())
        list->setWordWrap(props_.wrapLabels);
}

void ListView::applyFont() {
    rt::LogicalFont record = rt::DefaultGuiFont();
    // FromBytes fills the record, which starts as the default GUI font.
    if (props_.font.size() == kFontRecordSize)
        rt::LogicalFont::FromBytes(props_.font, record);
    QFont font = rt::ToQFont(record);
    view_->setFont(font);
    // A new font changes the report's row height; the model then repaints every row with it.
    fitRowHeight();
    model_->repaintAll();
}

void ListView::applyImages() {
    auto rows = ReadImageListBlock(props_.images);
    auto states = ReadImageListBlock(props_.stateImages);
    // Header images load only in the report view.
    auto headers = props_.isReport() ? ReadImageListBlock(props_.headerImages) : std::nullopt;
    int fallback = props_.view() == ListViewType::LargeIcons ? kLargeIconSize : kSmallIconSize;
    QSize size = rows ? rows->imageSize : QSize(fallback, fallback);
    // With check boxes, state images are not drawn next to the row image. Without them the two sit
    // side by side: 16×16 row images and 12×14 state images give a 28×16 icon size.
    if (states && !props_.checkBoxes)
        size = QSize(size.width() + states->imageSize.width(), std::max(size.height(), states->imageSize.height()));
    model_->setImageLists(std::move(rows), std::move(states), std::move(headers));
    // Set after the model has the lists and before fitRowHeight, which reads the icon size.
    view_->setIconSize(size);
    fitRowHeight();
}

void ListView::fitRowHeight() {
    QTableView* table = reportView();
    if (!table)
        return;
    // Images count toward the row height only when a row or state image list loaded. For example,
    // a font height of 13 and 16-pixel icons give 16 + 4 = 20 pixels.
    int imageHeight = model_->rowImages() || model_->stateImages() ? view_->iconSize().height() : 0;
    table->verticalHeader()->setDefaultSectionSize(std::max(QFontMetrics(view_->font()).height(), imageHeight) +
                                                   kRowPadding);
}

void ListView::applyColours() {
    // The text colour takes no marker resolution; the two back colours do.
    controlTextColour_ = props_.textColor; // the control takes the text colour as given
    controlTextBackColour_ = ResolveColour(props_.textBackColor);
    controlBackColour_ = ResolveColour(props_.backColor);
    model_->setColours(controlTextColour_, controlTextBackColour_);
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, rt::ToQColor(controlBackColour_));
    if (!props_.showSelectionAlways) {
        // Without it the selection is not shown while the list has no focus.
        palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::Text));
    }
    view_->setPalette(palette);
}

void ListView::applyBorder() {
    // props_.border picks the row of kBorderLooks: 0 to 5 are the six styles listed there.
    const BorderLook& look = kBorderLooks[props_.border];
    view_->setFrameShape(look.shape);
    view_->setFrameShadow(look.shadow);
    view_->setLineWidth(look.lineWidth);
}

void ListView::applyHotCursor() {
    // Tracking is needed on both the view and its viewport, so that entered fires without a button
    // pressed. Turning it off also drops the hand cursor set on hover.
    view_->setMouseTracking(props_.hotTracking);
    view_->viewport()->setMouseTracking(props_.hotTracking);
    if (!props_.hotTracking)
        view_->viewport()->unsetCursor();
}

} // namespace units
