/*
 * Stores user settings through QSettings in an INI file under the user's configuration folder,
 * opening the file afresh on each call. Reads and writes first ask SettingsFileProblem, which
 * refuses a non-regular or oversized file. WriteSetting creates the folder before that check, so a
 * first write can succeed.
 */
#include "Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace rt {
namespace {

constexpr const char kFolderName[] = "parcelq";
constexpr const char kFileName[] = "parcelq.ini";

// Passes the view's length explicitly, so text that is not NUL-terminated converts exactly.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString ConfigFolder() {
    // Read afresh on every call: the settings store's own path cache would keep the first
    // XDG_CONFIG_HOME of the process.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QLatin1Char('/') + QLatin1String(kFolderName);
}

QString SettingsPath() { return ConfigFolder() + QLatin1Char('/') + QLatin1String(kFileName); }

QSettings OpenSettings() { return QSettings(SettingsPath(), QSettings::IniFormat); }

} // namespace

std::string SettingsFileProblem() {
    const std::string path = SettingsPath().toStdString();
    struct stat info {};
    // A missing file, or one stat cannot reach, is no problem: reads then find nothing and a write
    // creates it.
    if (::stat(path.c_str(), &info) != 0)
        return {};
    if (!S_ISREG(info.st_mode))
        return path + " 不是普通文件，设置未读取";
    // A file of exactly kSettingsFileCap bytes still passes.
    if (info.st_size > kSettingsFileCap)
        return path + " 超过 1 MB，设置未读取";
    return {};
}

std::optional<std::string> ReadSetting(std::string_view key) {
    if (!SettingsFileProblem().empty())
        return std::nullopt;
    QSettings settings = OpenSettings();
    QString name = FromUtf8(key);
    if (!settings.contains(name))
        return std::nullopt;
    QVariant value = settings.value(name);
    // A hand-written value with an unquoted comma reads back as a list: join it again.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", ")).toStdString();
    return value.toString().toStdString();
}

bool WriteSetting(std::string_view key, std::string_view value) {
    QDir().mkpath(ConfigFolder());
    if (!SettingsFileProblem().empty())
        return false;
    QSettings settings = OpenSettings();
    settings.setValue(FromUtf8(key), FromUtf8(value));
    settings.sync();
    // sync writes at once, and status then reports an access or format failure.
    return settings.status() == QSettings::NoError;
}

std::string UserConfigFolder() {
    QString folder = ConfigFolder();
    QDir().mkpath(folder);
    return folder.toStdString();
}

} // namespace rt
