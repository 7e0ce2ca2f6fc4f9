/*
 * Draws the hyperlink box as a QFrame: a frame in one of six looks, a filled client area and one
 * centred line of text. Hover state follows the enter, leave and move events, the unit sets
 * visited, and the two together choose the text colour. The text, visited and hover setters
 * repaint only when their value changes, while the colour and border setters always repaint. A
 * left press calls onPressed before the base handler runs.
 */
#include "HyperLinkerWidget.h"

#include "CoreUnitBlock.h"

#include <QMouseEvent>
#include <QPainter>

namespace units {
namespace {

struct FrameLook {
    int style;
    int lineWidth;
};
// None, client edge, modal frame, static edge, client edge with modal frame, plain border.
constexpr FrameLook kFrames[] = {
    {QFrame::NoFrame, 0},
    {QFrame::Panel | QFrame::Sunken, 2},
    {QFrame::Panel | QFrame::Raised, 3},
    {QFrame::Panel | QFrame::Sunken, 1},
    {QFrame::Panel | QFrame::Sunken, 5},
    {QFrame::Box | QFrame::Plain, 1},
};

} // namespace

HyperLinkerWidget::HyperLinkerWidget(QWidget* parent) : QFrame(parent) {
    setObjectName(kClassName);
    // Mouse tracking delivers moves without a pressed button, which mouseMoveEvent needs to follow
    // hovering.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

void HyperLinkerWidget::setDisplayText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    update();
}

void HyperLinkerWidget::setColours(const Colours& colours) {
    colours_ = colours;
    update();
}

void HyperLinkerWidget::setBorder(int32_t border) {
    // ClampChoice keeps the index inside kFrames, so a border of 8 uses the last, plain box look.
    const FrameLook& look = kFrames[ClampChoice(border, 5)];
    setFrameStyle(look.style);
    setLineWidth(look.lineWidth);
    update();
}

void HyperLinkerWidget::setVisited(bool visited) {
    if (visited == visited_)
        return;
    visited_ = visited;
    update();
}

const QColor& HyperLinkerWidget::textColour() const {
    // Hover comes first, then visited, then the link colour, so a visited link still shows the
    // hover colour under the mouse.
    return hovering_ ? colours_.hover : visited_ ? colours_.visited : colours_.link;
}

void HyperLinkerWidget::setHovering(bool hovering) {
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    update();
}

void HyperLinkerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    QRect client = contentsRect();
    // Only contentsRect is filled, inside the frame drawn just before, so the frame width set by
    // setBorder stays visible.
    painter.fillRect(client, colours_.back);
    painter.setPen(textColour());
    painter.setFont(font());
    // A caption wider than the box is not clipped to the client rectangle and may draw over the
    // frame.
    painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text_);
}

void HyperLinkerWidget::mousePressEvent(QMouseEvent* event) {
    // onPressed runs on the press, not the release; without a callback the press opens nothing.
    if (event->button() == Qt::LeftButton && onPressed)
        onPressed();
    QFrame::mousePressEvent(event);
}

void HyperLinkerWidget::mouseMoveEvent(QMouseEvent* event) {
    // Moves arrive while the mouse is over the box, and during a press even outside it.
    setHovering(rect().contains(event->position().toPoint()));
    QFrame::mouseMoveEvent(event);
}

void HyperLinkerWidget::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QFrame::enterEvent(event);
}

void HyperLinkerWidget::leaveEvent(QEvent* event) {
    setHovering(false);
    QFrame::leaveEvent(event);
}

} // namespace units
