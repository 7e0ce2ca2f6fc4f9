#pragma once

// The text a list shows, centred, while it has no rows: what the user can do to fill
// it. It paints over the empty view's viewport and goes with the view, so a view that
// is built anew gets its own.

#include <QColor>
#include <QObject>
#include <QString>

class QAbstractItemView;

namespace units {

class ListViewEmptyHint final : public QObject {
public:
    // Owned by the view.
    ListViewEmptyHint(QAbstractItemView& view, QString text);

    const QString& text() const { return text_; }
    // The hint's colour over the view's background: quieter than the rows' text, yet with
    // the contrast that text needs to be read.
    QColor colour() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void repaintWhenEmptinessChanges();

    QAbstractItemView& view_;
    QString text_;
};

} // namespace units
