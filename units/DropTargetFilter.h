#pragma once

// The drop target of a drag-and-drop object: an event filter on the registered
// widget (and on its viewport, for scrolling views) that answers drags by the
// object's acceptance flags and turns a drop into the object's events.
//
// Enter decides whether the drag is acceptable (it offers an accepted format);
// enter and move then answer the effect that the keys and the source allow; leave
// forgets the drag. A drop with an effect raises, in this order, TextDropped
// (unless the data also carries HTML), HtmlDropped, UrlDropped and FilesDropped,
// each for an accepted format that the data offers. The drop is then answered as
// refused, with the effect set: the source is told what the effect was, but a
// move never makes it delete what was dropped.

#include "units/DropPayload.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string_view>

class QDropEvent;

namespace units {

class DropTargetFilter final : public QObject {
public:
    DropTargetFilter(uint32_t windowId, uint32_t unitId);
    ~DropTargetFilter() override;

    const DropAcceptance& acceptance() const { return accept_; }
    void setAcceptance(const DropAcceptance& accept) { accept_ = accept; }
    bool acceptable() const { return acceptable_; }

    // Makes `widget` a drop target of this object; false when it is null or already a drop target.
    bool attach(QWidget* widget);
    // Ends the registration (the widget takes no drops from this object any more).
    void detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drop(QDropEvent& event);
    // Raises one event with a text argument, allocated for the handler and freed after it.
    void raise(DragDropObjectEvent event, std::string_view textGbk) const;

    uint32_t windowId_;
    uint32_t unitId_;
    DropAcceptance accept_;
    bool acceptable_ = false;
    QPointer<QWidget> widget_;
    QPointer<QWidget> viewport_;
};

} // namespace units
