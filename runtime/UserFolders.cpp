/*
 * Finds the platform's writable documents folder and creates it when missing; empty when there is
 * none or creation fails.
 */
#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace rt {

std::string UserDocumentsFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    return QFile::encodeName(folder).toStdString();
}

} // namespace rt
