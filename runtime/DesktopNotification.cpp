#include "DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace rt {
namespace {

// The freedesktop Notifications interface.
constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr char kNotify[] = "Notify";
// The installed desktop entry and icon share this name, so the service can show the icon
// and group the notifications under the tool.
constexpr char kDesktopEntry[] = "org.parcelq.parcelq";
constexpr char kApplicationName[] = "parcelq";
// -1: the service decides how long the notification stays.
constexpr int kServiceDefaultTimeout = -1;

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

void ShowDesktopNotification(std::string_view summaryUtf8, std::string_view bodyUtf8, NotificationDone done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (done)
            done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, kNotify);
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry)}};
    call << QString::fromLatin1(kApplicationName) << 0u << QString::fromLatin1(kDesktopEntry) << FromUtf8(summaryUtf8)
         << FromUtf8(bodyUtf8) << QStringList() << hints << kServiceDefaultTimeout;
    QDBusPendingCall pending = bus.asyncCall(call);
    if (!done)
        return;
    auto* watcher = new QDBusPendingCallWatcher(pending);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [done](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        done(!finished->isError());
    });
}

} // namespace rt
