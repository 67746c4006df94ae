// The in-app alert centre ("tavora_notifications.json", newest first, 25 entries), the message
// log ("tavora_sms_log.json", newest first, 50 entries) and desktop notifications.
#pragma once

#include <string>

#include "suite/suite_routes.h"

namespace tavora {

class TJsonStores;
struct TDesktopActions;

inline constexpr size_t kNotificationCap = 25;
inline constexpr size_t kSmsLogCap = 50;

// What notifying the user takes; references to the manager's, which outlive it.
struct TNotifier {
  TJsonStores& stores;             // the alert centre and the notifications setting
  const TDesktopActions& desktop;  // shows the notification on the shop's PC
  const std::string& app_name;     // the title of a notification sent without one
};

// Log a notification / a message dispatch (under the store's lock). Raise when the store
// cannot be written.
void AppendNotification(TJsonStores& stores, const std::string& title, const std::string& body,
                        const std::string& kind);
void AppendSmsLog(TJsonStores& stores, const std::string& channel, const std::string& status,
                  const std::string& summary, long long recipients);

// Logs the notification (blank title = the application name; blank body = nothing at all) and
// shows it on the desktop when notifications are on or `force` is set. True when shown.
bool NotifyUser(const TNotifier& notifier, const std::string& title, const std::string& body,
                bool force, const std::string& kind);

void AddNotificationRoutes(TRouteTable& table, const TNotifier& notifier);

}  // namespace tavora
