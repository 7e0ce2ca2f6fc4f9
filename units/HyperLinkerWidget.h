#pragma once

// The hyperlink box's window (class "_QX_HyperLinker"): one centred line of text
// over a filled background, in the link colour, the visited colour after a
// successful opening, or the hover colour while the mouse is over it. A left
// press asks the unit to open the link.

#include <QColor>
#include <QFrame>

#include <functional>

namespace units {

class HyperLinkerWidget : public QFrame {
public:
    static constexpr const char* kClassName = "_QX_HyperLinker";

    struct Colours {
        QColor link, visited, hover, back;
    };

    explicit HyperLinkerWidget(QWidget* parent);

    void setDisplayText(const QString& text);
    const QString& displayText() const { return text_; }
    void setColours(const Colours& colours);
    void setBorder(int32_t border); // 0-5, as the list view's Border
    void setVisited(bool visited);
    bool visited() const { return visited_; }
    bool hovering() const { return hovering_; }
    // The colour the text is drawn in now.
    const QColor& textColour() const;

    std::function<void()> onPressed;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);

    QString text_;
    Colours colours_;
    bool hovering_ = false;
    bool visited_ = false;
};

} // namespace units
