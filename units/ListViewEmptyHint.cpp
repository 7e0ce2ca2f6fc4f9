#include "units/ListViewEmptyHint.h"

#include "units/ListView.h"
#include "units/RowTint.h"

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

QColor ListViewEmptyHint::colour() const {
    // 4.5: the contrast body text needs (WCAG AA), with a little to spare for rounding.
    constexpr double kWanted = 4.6;
    const QColor background = view_.viewport()->palette().color(QPalette::Base);
    const QColor text = ReadableText(background);
    // The text colour moved towards the background as far as the wanted contrast allows.
    for (int share = 60; share > 0; share -= 5) {
        auto mix = [&](int from, int to) { return from + (to - from) * share / 100; };
        const QColor muted(mix(text.red(), background.red()), mix(text.green(), background.green()),
                           mix(text.blue(), background.blue()));
        if (ContrastRatio(muted, background) >= kWanted)
            return muted;
    }
    return text;
}

bool ListViewEmptyHint::eventFilter(QObject* watched, QEvent* event) {
    // The empty view paints only its background, which is filled before the paint
    // event arrives: the hint drawn here stays on top.
    if (event->type() == QEvent::Paint && watched == view_.viewport() && view_.model() &&
        view_.model()->rowCount() == 0 && !text_.isEmpty()) {
        QWidget* viewport = view_.viewport();
        QPainter painter(viewport);
        painter.setPen(colour());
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
