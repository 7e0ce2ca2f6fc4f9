#include "Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace rt {
namespace {

constexpr const char kFolderName[] = "parcelq";
constexpr const char kFileName[] = "parcelq.ini";

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString ConfigFolder() {
    // Read afresh on every call: the settings store's own path cache would keep the first
    // XDG_CONFIG_HOME of the process.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QLatin1Char('/') + QLatin1String(kFolderName);
}

QSettings OpenSettings() {
    return QSettings(ConfigFolder() + QLatin1Char('/') + QLatin1String(kFileName), QSettings::IniFormat);
}

} // namespace

std::optional<std::string> ReadSetting(std::string_view key) {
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
    QSettings settings = OpenSettings();
    settings.setValue(FromUtf8(key), FromUtf8(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::string UserConfigFolder() {
    QString folder = ConfigFolder();
    QDir().mkpath(folder);
    return folder.toStdString();
}

} // namespace rt
