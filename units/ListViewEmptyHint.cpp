#include "units/ListViewEmptyHint.h"

#include "units/ListView.h"

#include "runtime/Gbk.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>

namespace units {

ListViewEmptyHint::ListViewEmptyHint(QAbstractItemView& view, QString text)
    : QObject(&view), view_(view), text_(std::move(text)) {
    setObjectName(QStringLiteral("emptyListHint"));
    view.viewport()->installEventFilter(this);
    repaintWhenEmptinessChanges();
    view.viewport()->update();
}

void ListViewEmptyHint::repaintWhenEmptinessChanges() {
    QAbstractItemModel* model = view_.model();
    if (!model)
        return;
    // Rows arriving paint only themselves: the hint under them needs the whole viewport
    // repainted, but only when the list stops or starts being empty.
    auto repaint = [this] { view_.viewport()->update(); };
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this, model, repaint](const QModelIndex&, int first, int last) {
                if (model->rowCount() == last - first + 1)
                    repaint();
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [model, repaint] {
        if (model->rowCount() == 0)
            repaint();
    });
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
}

bool ListViewEmptyHint::eventFilter(QObject* watched, QEvent* event) {
    // The empty view paints only its background, which is filled before the paint
    // event arrives: the hint drawn here stays on top.
    if (event->type() == QEvent::Paint && watched == view_.viewport() && view_.model() &&
        view_.model()->rowCount() == 0 && !text_.isEmpty()) {
        QWidget* viewport = view_.viewport();
        QPainter painter(viewport);
        painter.setPen(viewport->palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(viewport->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text_);
    }
    return false;
}

void ListView::setEmptyHint(std::string textGbk) {
    emptyHint_ = std::move(textGbk);
    attachEmptyHint();
}

void ListView::attachEmptyHint() {
    if (!view_)
        return;
    delete emptyHintPainter_.data();
    if (!emptyHint_.empty())
        emptyHintPainter_ = new ListViewEmptyHint(*view_, QString::fromStdString(rt::GbkToUtf8(emptyHint_)));
}

} // namespace units
