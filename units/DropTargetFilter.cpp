/*
 * Registers one widget, plus the viewport when the widget is a scroll area, as a drop target by
 * installing this object as their event filter, and answers their drag events. attach marks the
 * widget with a property so that no second filter can claim it; detach clears that mark, the
 * filters and the drop flag, and the destructor calls detach. acceptable_ is decided on DragEnter
 * and reused by each DragMove and the Drop until DragLeave clears it. A drop turns the accepted
 * formats the data offers into texts, each copied into runtime memory and raised as a typed event.
 */
#include "units/DropTargetFilter.h"

#include "runtime/Gates.h"
#include "runtime/window/UnitType.h"

#include <QAbstractScrollArea>
#include <QDropEvent>

#include <cstring>

namespace units {
namespace {

// Marks a widget that a drop target is registered for; a second registration fails.
constexpr const char* kRegisteredProperty = "_units_drop_target";

// Both steps are needed: without setAcceptDrops the widget gets no drag events, and without the
// filter those events would go to the widget's own handlers instead of this object.
void Accept(QWidget* widget, QObject* filter) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(filter);
}

// Null is tolerated because detach calls this for a viewport that was never set, or for a widget
// that QPointer has already reset after it was destroyed.
void Release(QWidget* widget, QObject* filter) {
    if (!widget)
        return;
    widget->removeEventFilter(filter);
    widget->setAcceptDrops(false);
}

} // namespace

DropTargetFilter::DropTargetFilter(uint32_t windowId, uint32_t unitId) : windowId_(windowId), unitId_(unitId) {}

DropTargetFilter::~DropTargetFilter() { detach(); }

bool DropTargetFilter::attach(QWidget* widget) {
    // The mark is checked before detach, so attaching a widget that is already registered, to this
    // filter or another, fails and leaves the current registration as it was.
    if (!widget || widget->property(kRegisteredProperty).toBool())
        return false;
    // A filter holds one widget at a time, so an earlier registration is dropped first, with its
    // mark and filters.
    detach();
    widget_ = widget;
    widget->setProperty(kRegisteredProperty, true);
    Accept(widget, this);
    // For a scroll area the viewport child covers the contents and receives the drags there, so it
    // is filtered too; viewport_ stays null otherwise.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        viewport_ = area->viewport();
        Accept(viewport_, this);
    }
    return true;
}

void DropTargetFilter::detach() {
    // The mark is cleared only while the widget still exists; a destroyed widget reads as null
    // through QPointer, and Release then skips it.
    if (widget_)
        widget_->setProperty(kRegisteredProperty, false);
    Release(widget_, this);
    Release(viewport_, this);
    widget_ = nullptr;
    viewport_ = nullptr;
    // Reset so that a later attach starts with no drag in progress.
    acceptable_ = false;
}

bool DropTargetFilter::eventFilter(QObject* watched, QEvent* event) {
    // Events of any object other than the two registered widgets pass on untouched.
    if (watched != widget_ && watched != viewport_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto& enter = static_cast<QDragEnterEvent&>(*event);
        // Acceptance is judged once per drag, here; moves and the drop reuse it, and only the keys
        // and the source's allowed actions change the effect after that.
        acceptable_ = enter.mimeData() && OffersAcceptedFormat(accept_, *enter.mimeData());
        enter.setDropAction(DropEffect(acceptable_, enter.modifiers(), enter.possibleActions()));
        // An acceptable drag stays with the widget even while its keys refuse it, so moves keep coming.
        enter.setAccepted(acceptable_);
        return true;
    }
    case QEvent::DragMove: {
        auto& move = static_cast<QDragMoveEvent&>(*event);
        Qt::DropAction effect = DropEffect(acceptable_, move.modifiers(), move.possibleActions());
        move.setDropAction(effect);
        // Unlike enter, a move whose keys give no effect is refused, so no drop is shown at that
        // point; a Ctrl+Shift link request is one such case under DropEffect's rule.
        move.setAccepted(effect != Qt::IgnoreAction);
        return true;
    }
    case QEvent::DragLeave:
        // Forgetting the drag here keeps a later drag from reusing an old acceptance.
        acceptable_ = false;
        event->accept();
        return true;
    case QEvent::Drop:
        drop(static_cast<QDropEvent&>(*event));
        return true;
    default:
        // All other events return false so the widget still handles painting and input itself.
        return false;
    }
}

void DropTargetFilter::drop(QDropEvent& event) {
    Qt::DropAction effect = DropEffect(acceptable_, event.modifiers(), event.possibleActions());
    event.setDropAction(effect);
    // The effect is set before ignore(), so the source learns the effect while the drop still
    // counts as refused.
    event.ignore();
    const QMimeData* data = event.mimeData();
    if (effect == Qt::IgnoreAction || !data)
        return;
    // Text is raised only for data without HTML, so a drag that carries both raises HtmlDropped
    // but not TextDropped.
    if (accept_.text && !OffersHtml(*data))
        if (auto text = TextPayload(*data))
            raise(DragDropObjectEvent::TextDropped, *text);
    if (accept_.html)
        if (auto html = HtmlPayload(*data))
            raise(DragDropObjectEvent::HtmlDropped, *html);
    if (accept_.url)
        if (auto url = UrlPayload(*data))
            raise(DragDropObjectEvent::UrlDropped, *url);
    if (accept_.files)
        if (auto files = FilesPayload(*data))
            raise(DragDropObjectEvent::FilesDropped, *files);
}

void DropTargetFilter::raise(DragDropObjectEvent event, std::string_view textGbk) const {
    // The text is copied with a terminating NUL into memory from the runtime allocator, because
    // the handler receives its address; a 5-byte text takes 6 bytes.
    auto* text =
        reinterpret_cast<char*>(rt::RuntimeNotify(rt::notify::kAllocate, static_cast<intptr_t>(textGbk.size() + 1), 0));
    std::memcpy(text, textGbk.data(), textGbk.size());
    text[textGbk.size()] = '\0';

    rt::TypedEventRecord record;
    record.windowId = windowId_;
    record.unitId = unitId_;
    record.eventIndex = static_cast<int32_t>(event);
    record.argumentCount = 1;
    record.arguments[0] = {reinterpret_cast<uintptr_t>(text), rt::kTypeText, rt::TypedEventArgument::kPassAddress};
    rt::RuntimeNotify(rt::notify::kRaiseEventTyped, reinterpret_cast<intptr_t>(&record), 0);
    // The buffer is freed as soon as the raise returns, so a handler cannot keep using the address
    // afterwards.
    rt::RuntimeNotify(rt::notify::kFree, reinterpret_cast<intptr_t>(text), 0);
}

} // namespace units
