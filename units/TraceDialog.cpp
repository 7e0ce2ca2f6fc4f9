/*
 * Lays out the trace as selectable fact labels above a read-only two-column table of entries, with
 * 关闭 and a 复制全部 button that copies TraceDialogText of the dialog's own copy of the content.
 */
#include "TraceDialogWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace units {

// Facts come first, then entries; a fact ("value", "42") and an entry ("10:00", "set") give
// "value\t42\n10:00\tset\n", and tabs or line breaks inside a text pass through unchanged.
std::string TraceDialogText(const TraceDialogContent& content) {
    std::string text;
    for (const TraceDialogContent::Fact& fact : content.facts)
        text += fact.label + '\t' + fact.value + '\n';
    for (const TraceDialogContent::Entry& entry : content.entries)
        text += entry.time + '\t' + entry.description + '\n';
    return text;
}

TraceDialog::TraceDialog(TraceDialogContent content, QWidget* parent) : QDialog(parent), content_(std::move(content)) {
    setWindowTitle(QString::fromStdString(content_.title));
    auto* form = new QFormLayout;
    for (const TraceDialogContent::Fact& fact : content_.facts) {
        auto* value = new QLabel(QString::fromStdString(fact.value), this);
        // Values can be selected by mouse and keyboard but not edited, so one value can be copied
        // without 复制全部.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        form->addRow(QString::fromStdString(fact.label), value);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // With no entries the noEntries text shows above the empty table.
    if (content_.entries.empty()) {
        auto* none = new QLabel(QString::fromStdString(content_.noEntries), this);
        none->setObjectName(QStringLiteral("noEntries"));
        layout->addWidget(none);
    }
    // The table is there even without entries, so that the dialog keeps its shape.
    auto* table = new QTableWidget(static_cast<int>(content_.entries.size()), 2, this);
    table->setObjectName(QStringLiteral("traceEntries"));
    table->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("描述")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(true);
    for (size_t i = 0; i < content_.entries.size(); ++i) {
        const auto row = static_cast<int>(i);
        table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(content_.entries[i].time)));
        table->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(content_.entries[i].description)));
    }
    // Column 0 fits the longest time, the stretched last column gives descriptions the remaining
    // width, and rows then grow to fit the wrapped descriptions.
    table->resizeColumnToContents(0);
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeRowsToContents();
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    auto* copy = buttons->addButton(QStringLiteral("复制全部"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyAll"));
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(QString::fromStdString(TraceDialogText(content_))); });
    // 关闭 has the reject role, so it closes the dialog; 复制全部 has ActionRole and leaves it open.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(buttons);
    resize(720, 420);
}

void ShowTraceDialog(const TraceDialogContent& content) {
    TraceDialog dialog(content, QApplication::activeWindow());
    // exec blocks until the dialog closes; its result is dropped since nothing is returned.
    dialog.exec();
}

} // namespace units
