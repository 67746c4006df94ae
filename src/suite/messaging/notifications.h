// The in-app alert centre ("tavora_notifications.json", newest first, 25 entries), the message
// log ("tavora_sms_log.json", newest first, 50 entries) and desktop notifications.
#pragma once

#include <string>

#include "suite/suite_routes.h"

namespace tavora {

inline constexpr size_t kNotificationCap = 25;
inline constexpr size_t kSmsLogCap = 50;

// Log a notification / a message dispatch (under the manager lock). Raise when the store
// cannot be written.
void AppendNotification(TTavoraManager& manager, const std::string& title,
                        const std::string& body, const std::string& kind);
void AppendSmsLog(TTavoraManager& manager, const std::string& channel, const std::string& status,
                  const std::string& summary, long long recipients);

// Logs the notification (blank title = the application name; blank body = nothing at all) and
// shows it on the desktop when notifications are on or `force` is set. True when shown.
bool NotifyUser(TTavoraManager& manager, const std::string& title, const std::string& body,
                bool force, const std::string& kind);

void AddNotificationRoutes(TRouteTable& table, TTavoraManager& manager);

}  // namespace tavora
