// Desktop notifications through the session bus: a fake notification service in this
// process (on its own connection, as another program would be) sees what the tool sends;
// without a notification service, or without a bus, nothing is shown and nothing is said.

#include "runtime/DesktopNotification.h"

#include "support/SpinUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <optional>
#include <string>
#include <vector>

namespace {

using testing_support::spin_until;

// Messages Qt would print (a warning about the bus, for one): a silent failure has none.
std::vector<std::string>& QtMessages() {
    // Holds every Qt log text for the whole binary; nothing here clears it. A warning in one test
    // therefore also fails the emptiness checks of every later test.
    static std::vector<std::string> messages;
    return messages;
}

// A global test environment: it creates the single QCoreApplication before any test runs and sends
// Qt's messages into QtMessages. TearDown removes the handler before destroying the application.
class QtApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // These are static because QCoreApplication keeps referring to argc and argv for as long
        // as it lives, and locals would be gone once SetUp returns.
        static int argc = 1;
        static char name[] = "notification_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            QtMessages().push_back(text.toStdString());
        });
    }
    void TearDown() override {
        qInstallMessageHandler(nullptr);
        app_.reset();
    }

private:
    std::unique_ptr<QCoreApplication> app_;
};
// Registered during static initialization; gtest takes ownership of the environment, and the
// pointer is kept only so that the call runs.
const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

// Answers Notify as a notification service does, and keeps what it was sent.
class FakeNotificationService : public QDBusVirtualObject {
public:
    // A separate named connection makes the service look like another program to the code under
    // test. registered_ is true only if the connection is up, the well-known name was free and the
    // object was attached at the path.
    FakeNotificationService() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notifications")) {
        registered_ = bus_.isConnected() && bus_.registerService("org.freedesktop.Notifications") &&
                      bus_.registerVirtualObject("/org/freedesktop/Notifications", this);
    }
    // Undoes the registration and closes the named connection, so a later test can take the name
    // again and the next test finds no service.
    ~FakeNotificationService() override {
        bus_.unregisterObject("/org/freedesktop/Notifications");
        bus_.unregisterService("org.freedesktop.Notifications");
        QDBusConnection::disconnectFromBus("fake-notifications");
    }
    bool registered() const { return registered_; }
    const std::vector<QDBusMessage>& received() const { return received_; }

    QString introspect(const QString&) const override { return {}; }
    // Records each message and replies with the count so far as a uint, the id a Notify caller
    // waits for; returning true claims the message.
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

TEST(OnASessionBus, TheServiceGetsTheSummaryAndBodyUnderTheToolsName) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    FakeNotificationService service;
    ASSERT_TRUE(service.registered());
    std::optional<bool> shown;
    rt::ShowDesktopNotification("单号状态有变化", "异常 2 个，停滞 1 个", [&](bool ok) { shown = ok; });
    // The callback arrives asynchronously with the reply, so events are pumped until it has been
    // set.
    ASSERT_TRUE(spin_until([&] { return shown.has_value(); }));
    EXPECT_TRUE(*shown);

    ASSERT_EQ(service.received().size(), 1u);
    const QDBusMessage& notify = service.received()[0];
    EXPECT_EQ(notify.interface(), QStringLiteral("org.freedesktop.Notifications"));
    EXPECT_EQ(notify.member(), QStringLiteral("Notify"));
    // In order: application name, id to replace, icon, summary, body, actions, hints, timeout.
    // That makes eight arguments, with the summary and body at 3 and 4.
    EXPECT_EQ(notify.signature(), QStringLiteral("susssasa{sv}i"));
    const QList<QVariant> args = notify.arguments();
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), QStringLiteral("parcelq"));
    EXPECT_EQ(args[1].toUInt(), 0u) << "a new notification, replacing none";
    EXPECT_EQ(args[3].toString(), QStringLiteral("单号状态有变化"));
    EXPECT_EQ(args[4].toString(), QStringLiteral("异常 2 个，停滞 1 个"));
    // -1 leaves the expiry time to the service.
    EXPECT_EQ(args[7].toInt(), -1);

    // Without `done` the call goes out all the same.
    rt::ShowDesktopNotification("第二条", "");
    // Without a callback there is nothing to wait on, so the wait is on the service's own record.
    ASSERT_TRUE(spin_until([&] { return service.received().size() == 2; }));
    EXPECT_EQ(service.received()[1].arguments().value(3).toString(), QStringLiteral("第二条"));
    // The streamed front() is evaluated only when the check fails, which is when the vector is not
    // empty.
    EXPECT_TRUE(QtMessages().empty()) << QtMessages().front();
}

TEST(OnASessionBus, WithoutANotificationServiceNothingIsShownAndNothingSaid) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    // Requires that no service owns the name, which also shows the fake service of the test above
    // has let it go.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.Notifications"));
    std::optional<bool> shown;
    rt::ShowDesktopNotification("单号状态有变化", "已签收 3 个", [&](bool ok) { shown = ok; });
    ASSERT_TRUE(spin_until([&] { return shown.has_value(); }));
    EXPECT_FALSE(*shown);
    EXPECT_TRUE(QtMessages().empty()) << QtMessages().front();
}

// Nothing here checks that a bus is absent; the test asserts only that the callback reports false
// and that Qt stays silent.
TEST(WithoutABus, NothingIsShownAndNothingSaid) {
    std::optional<bool> shown;
    rt::ShowDesktopNotification("单号状态有变化", "已签收 3 个", [&](bool ok) { shown = ok; });
    ASSERT_TRUE(spin_until([&] { return shown.has_value(); }));
    EXPECT_FALSE(*shown);
    EXPECT_TRUE(QtMessages().empty()) << QtMessages().front();
}

} // namespace
