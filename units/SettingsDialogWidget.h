#pragma once

// The widget behind ShowSettingsDialog: one line edit per field (object names
// "field0", "field1", ...), the refusal label ("refusal") and the button box.

#include "SettingsDialog.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;

namespace units {

class SettingsDialog : public QDialog {
public:
    SettingsDialog(const std::string& title, const std::vector<SettingsField>& fields, SettingsCheck check,
                   QWidget* parent = nullptr);

    std::vector<std::string> values() const;
    // 确定: taken only when the check finds nothing to refuse.
    void accept() override;

private:
    SettingsCheck check_;
    std::vector<QLineEdit*> edits_;
    QLabel* refusal_;
};

} // namespace units
