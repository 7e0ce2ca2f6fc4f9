#pragma once

// Desktop notifications: the session's notification service (the freedesktop
// Notifications interface on the D-Bus session bus) shows a short summary and body
// outside the window. Nothing here waits for the service: the call goes out and its
// answer comes back through the message loop. A session without a bus or without a
// notification service shows nothing and says nothing; the tool goes on as before.

#include <functional>
#include <string_view>

namespace rt {

// Whether the notification service took the notification (false: no bus, no service, or
// the service refused it).
using NotificationDone = std::function<void(bool shown)>;

// Main thread, with a running message loop: asks the notification service to show
// `summaryUtf8` and `bodyUtf8` under the tool's name and icon. `done`, when given, runs on
// the calling thread once the service has answered (at once when there is no bus).
void ShowDesktopNotification(std::string_view summaryUtf8, std::string_view bodyUtf8, NotificationDone done = {});

} // namespace rt
