#pragma once

// The open and save dialogs of the common dialog unit, on QFileDialog, with the
// checks that QFileDialog does not make itself: a path that must exist, and the
// question before an open dialog accepts a file that does not exist yet. It is
// always Qt's own dialog, never the desktop's: only there do these checks, the
// filters and the default extension behave alike everywhere.

#include <QFileDialog>
#include <QStringList>

namespace units {

struct CommonDialogData;

// Qt name filters from a filter text of alternating descriptions and patterns
// separated by "|" ("Text (*.txt)|*.txt|All|*.*"). Trailing white space is cut;
// the list ends at an empty description, and pairs without a pattern are left
// out. Each becomes "description (patterns)"; patterns separated by ";" are
// separated by spaces, as Qt expects.
QStringList QtNameFilters(const QString& filter);

// The one extension a Qt name filter names ("excel (*.xlsx)" -> "xlsx"); empty when it
// names several or a wildcard.
QString SingleExtension(const QString& nameFilter);

class CommonDialogFileDialog : public QFileDialog {
public:
    // A dialog set up from the unit's properties (type 0 open, 1 save; texts GBK).
    CommonDialogFileDialog(QWidget* parent, const CommonDialogData& dialog);

    // The chosen full path, after the dialog was accepted.
    QString chosenPath() const;

protected:
    void accept() override;

private:
    bool pathMustExist_;
    bool promptCreate_;
};

} // namespace units
