#include "CommonDialogFileDialog.h"

#include "CommonDialogData.h"
#include "CoreUnitProperties.h"

#include "runtime/Gbk.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QTreeView>

namespace units {
namespace {

// The dialog's file list with sizes, dates and the folders' type in the default locale, the
// one the dialog's texts are in; Qt's own model writes them in the system locale (English
// under "C") and has no translation for "Folder". Files' types are the shared MIME
// database's comments, which follow the default locale already.
class LocalFileDetails final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files && index.isValid()) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == kSizeColumn && !files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
            if (index.column() == kTypeColumn && files->isDir(source))
                return QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment();
            if (index.column() == kDateColumn)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kSizeColumn = 1;
    static constexpr int kTypeColumn = 2;
    static constexpr int kDateColumn = 3;
};

} // namespace

QStringList QtNameFilters(const QString& filter) {
    QString text = filter;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("||")))
        text += QStringLiteral("||");
    QStringList parts = text.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        if (description.isEmpty())
            break;
        QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ').trimmed();
        if (!patterns.isEmpty())
            filters << description + QStringLiteral(" (") + patterns + u')';
    }
    return filters;
}

QString SingleExtension(const QString& nameFilter) {
    qsizetype open = nameFilter.lastIndexOf(u'(');
    qsizetype close = nameFilter.lastIndexOf(u')');
    if (open < 0 || close < open)
        return {};
    QStringList patterns = nameFilter.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts);
    if (patterns.size() != 1 || !patterns.front().startsWith(QStringLiteral("*.")))
        return {};
    QString suffix = patterns.front().mid(2);
    return suffix.contains(u'*') || suffix.contains(u'?') ? QString() : suffix;
}

CommonDialogFileDialog::CommonDialogFileDialog(QWidget* parent, const CommonDialogData& dialog)
    : QFileDialog(parent),
      // A file that must exist lies in a directory that must exist; neither applies to saving.
      pathMustExist_(dialog.pathMustExist || (dialog.dialogType == CommonDialogData::OpenFile && dialog.fileMustExist)),
      promptCreate_(dialog.dialogType == CommonDialogData::OpenFile && dialog.promptCreate && !dialog.fileMustExist) {
    setOption(DontUseNativeDialog, true);
    setProxyModel(new LocalFileDetails(this));
    // Room for the file list's columns; each detail column fits its texts once a folder is read.
    resize(760, 480);
    if (auto* files = qobject_cast<QFileSystemModel*>(proxyModel()->sourceModel()))
        connect(files, &QFileSystemModel::directoryLoaded, this, [this] {
            if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView")))
                for (int column = 1; column < details->model()->columnCount(); ++column)
                    details->resizeColumnToContents(column);
        });
    // The description is shown as written; the patterns in brackets are what filters.
    setOption(HideNameFilterDetails, true);
    if (dialog.dialogType == CommonDialogData::SaveFile) {
        setAcceptMode(AcceptSave);
        setFileMode(AnyFile);
        setOption(DontConfirmOverwrite, !dialog.overwritePrompt);
    } else {
        setAcceptMode(AcceptOpen);
        setFileMode(dialog.fileMustExist ? ExistingFile : AnyFile);
    }

    QStringList filters = QtNameFilters(FromGbk(dialog.filter));
    if (!filters.isEmpty()) {
        setNameFilters(filters);
        qsizetype index = dialog.filterIndex < filters.size() ? dialog.filterIndex : 0;
        selectNameFilter(filters[index]);
    }
    if (!dialog.dialogTitle.empty())
        setWindowTitle(FromGbk(dialog.dialogTitle));
    if (!dialog.initialDirectory.empty())
        setDirectory(QString::fromStdString(rt::PathToSystem(dialog.initialDirectory)));
    if (!dialog.defaultExtension.empty()) {
        QString extension = FromGbk(dialog.defaultExtension);
        if (extension.startsWith(u'.'))
            extension.remove(0, 1);
        setDefaultSuffix(extension);
        // A name typed without extension gets the one of the filter chosen, when that
        // filter names a single extension, as a file type chosen in the dialog means.
        connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
            QString suffix = SingleExtension(filter);
            if (!suffix.isEmpty())
                setDefaultSuffix(suffix);
        });
    }
    if (!dialog.fileName.empty())
        selectFile(QString::fromStdString(rt::PathToSystem(dialog.fileName)));
}

QString CommonDialogFileDialog::chosenPath() const {
    QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : QFileInfo(files.first()).absoluteFilePath();
}

void CommonDialogFileDialog::accept() {
    QStringList files = selectedFiles();
    if (files.isEmpty())
        return QFileDialog::accept();
    QFileInfo info(files.first());
    if (info.isDir())
        return QFileDialog::accept(); // the dialog moves into the directory
    if (pathMustExist_ && !info.absoluteDir().exists()) {
        QMessageBox::warning(this, windowTitle(),
                             info.fileName() + QStringLiteral("\n路径不存在。\n请检查路径是否正确。"));
        return;
    }
    if (promptCreate_ && !info.exists()) {
        auto answer = QMessageBox::question(this, windowTitle(),
                                            info.fileName() + QStringLiteral("\n该文件不存在。\n要创建该文件吗？"));
        if (answer != QMessageBox::Yes)
            return;
    }
    QFileDialog::accept();
}

} // namespace units
