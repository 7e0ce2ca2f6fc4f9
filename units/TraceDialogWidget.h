#pragma once

// The widget behind ShowTraceDialog: the facts as selectable labels, the entries in a
// read-only table ("traceEntries", columns 时间 and 描述), the 复制全部 button ("copyAll")
// and 关闭.

#include "TraceDialog.h"

#include <QDialog>

namespace units {

class TraceDialog : public QDialog {
public:
    explicit TraceDialog(TraceDialogContent content, QWidget* parent = nullptr);

private:
    TraceDialogContent content_;
};

} // namespace units
