/*
 * A QPushButton that paints itself. The style draws the bevel, then either the picture or the
 * wrapped caption is placed by the stored alignment, then the focus frame. Each setter stores its
 * state and calls update, so the next paint uses it.
 */
#include "ButtonWidget.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace units {

// With autoDefault off, Qt does not make the button the default when it gets focus, so it cannot
// take Enter on its own.
ButtonWidget::ButtonWidget(QWidget* parent) : QPushButton(parent) { setAutoDefault(false); }

void ButtonWidget::setCaption(const QString& caption) {
    setText(caption);
    // Clears any Alt-letter shortcut QPushButton set up from an "&" in the text, leaving that key
    // to the window's handling.
    setShortcut(QKeySequence());
    update();
}

void ButtonWidget::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void ButtonWidget::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void ButtonWidget::setDefaultLook(bool on) {
    defaultLook_ = on;
    update();
}

void ButtonWidget::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (defaultLook_)
        option.features |= QStyleOptionButton::DefaultButton;
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Shifts the contents while pressed, by the style's own offsets, as standard buttons do.
    if (isDown())
        contents.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    if (!picture_.isNull()) {
        painter.drawItemPixmap(contents, static_cast<int>(alignment_), picture_);
    } else {
        // TextShowMnemonic underlines the letter after "&" instead of showing the mark.
        int flags = static_cast<int>(alignment_) | Qt::TextWordWrap | Qt::TextShowMnemonic;
        painter.drawItemText(contents, flags, option.palette, isEnabled(), text(), QPalette::ButtonText);
    }

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace units
