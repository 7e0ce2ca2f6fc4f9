#pragma once

// The button's window: a push button that lays out its caption (or its picture)
// by the unit's alignment properties and wraps long captions onto several
// lines. Its focus events (-7, -8) are raised by the window layer, as for every
// unit.
//
// The caption's "&" marks are drawn as mnemonics, but the button grabs no
// shortcut of its own: Alt with a letter is the window's keyboard handling. For
// the same reason the default look is painted without making the button Qt's
// default button, which would let it take Enter by itself.

#include <QPixmap>
#include <QPushButton>

namespace units {

class ButtonWidget : public QPushButton {
public:
    explicit ButtonWidget(QWidget* parent);

    void setCaption(const QString& caption);
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }
    // A null pixmap shows the caption; otherwise only the picture is shown.
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    void setDefaultLook(bool on);
    bool defaultLook() const { return defaultLook_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Alignment alignment_ = Qt::AlignCenter;
    QPixmap picture_;
    bool defaultLook_ = false;
};

} // namespace units
