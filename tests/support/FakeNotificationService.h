#pragma once

// A notification service on the session bus, as another program would be (a connection of
// its own): it answers Notify as the freedesktop service does and keeps what it was sent.
// The test target links Qt D-Bus.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariant>

#include <vector>

namespace testing_support {

class FakeNotificationService : public QDBusVirtualObject {
public:
    FakeNotificationService() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notifications")) {
        registered_ = bus_.isConnected() && bus_.registerService("org.freedesktop.Notifications") &&
                      bus_.registerVirtualObject("/org/freedesktop/Notifications", this);
    }
    ~FakeNotificationService() override {
        bus_.unregisterObject("/org/freedesktop/Notifications");
        bus_.unregisterService("org.freedesktop.Notifications");
        QDBusConnection::disconnectFromBus("fake-notifications");
    }
    FakeNotificationService(const FakeNotificationService&) = delete;
    FakeNotificationService& operator=(const FakeNotificationService&) = delete;

    bool registered() const { return registered_; }
    const std::vector<QDBusMessage>& received() const { return received_; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        received_.push_back(message);
        connection.send(message.createReply(QVariant::fromValue(static_cast<uint>(received_.size()))));
        return true;
    }

private:
    QDBusConnection bus_;
    bool registered_ = false;
    std::vector<QDBusMessage> received_;
};

} // namespace testing_support
