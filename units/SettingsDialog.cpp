/*
 * Builds a form of line edits from the fields and routes 确定 through accept(), which runs the
 * caller's check on the trimmed texts and keeps the dialog open with the refusal shown until the
 * check returns empty.
 */
#include "SettingsDialogWidget.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace units {

SettingsDialog::SettingsDialog(const std::string& title, const std::vector<SettingsField>& fields, SettingsCheck check,
                               QWidget* parent)
    : QDialog(parent), check_(std::move(check)), refusal_(new QLabel(this)) {
    setWindowTitle(QString::fromStdString(title));
    auto* form = new QFormLayout;
    for (size_t i = 0; i < fields.size(); ++i) {
        // The edit is parented to the dialog, which deletes it; edits_ keeps field order, so
        // values() lines up with fields index by index.
        auto* edit = new QLineEdit(QString::fromStdString(fields[i].value), this);
        edit->setObjectName(QStringLiteral("field%1").arg(i));
        form->addRow(QString::fromStdString(fields[i].label), edit);
        edits_.push_back(edit);
    }
    refusal_->setObjectName(QStringLiteral("refusal"));
    refusal_->setWordWrap(true);
    // Hidden until accept() gets a refusal; once shown it stays visible and later refusals replace
    // its text.
    refusal_->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Calling the overridden accept() means 确定 always passes through the check.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(refusal_);
    layout->addWidget(buttons);
}

std::vector<std::string> SettingsDialog::values() const {
    std::vector<std::string> values;
    for (const QLineEdit* edit : edits_)
        values.push_back(edit->text().trimmed().toStdString());
    return values;
}

void SettingsDialog::accept() {
    // With no check every set of values is taken.
    std::string refusal = check_ ? check_(values()) : std::string();
    if (refusal.empty()) {
        QDialog::accept();
        return;
    }
    refusal_->setText(QString::fromStdString(refusal));
    refusal_->show();
}

std::optional<std::vector<std::string>>
ShowSettingsDialog(const std::string& title, const std::vector<SettingsField>& fields, const SettingsCheck& check) {
    SettingsDialog dialog(title, fields, check, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.values();
}

} // namespace units
