/*
 * Records notifications in the capped alert centre and message dispatches in the capped message
 * log, both newest first, and shows notifications on the desktop. NotifyUser logs a non-blank
 * notification before it decides on the desktop, so the alert centre keeps it even when
 * notifications are off. The notify route reads its members with defaults, refuses overlong ones
 * and reports whether the desktop showed the notification.
 */
#include "suite/messaging/notifications.h"

#include "common/clock.h"
#include "common/text.h"
#include "suite/desktop_actions.h"
#include "suite/json_stores.h"
#include "suite/suite_helpers.h"

namespace tavora {

void AppendNotification(TJsonStores& stores, const std::string& title, const std::string& body,
                        const std::string& kind) {
  // The timestamp is taken at logging time, before any desktop display.
  Json entry{{"createdAt", NowTimestamp()}, {"title", title}, {"body", body}, {"kind", kind}};
  // Prepends and keeps at most kNotificationCap (25) entries, so logging a 26th drops the oldest.
  stores.PrependCapped(TStore::Notifications, std::move(entry), kNotificationCap);
}

void AppendSmsLog(TJsonStores& stores, const std::string& channel, const std::string& status,
                  const std::string& summary, long long recipients) {
  Json entry{{"createdAt", NowTimestamp()},
             {"channel", channel},
             {"recipients", recipients},
             {"status", status},
             {"summary", summary}};
  stores.PrependCapped(TStore::SmsLog, std::move(entry), kSmsLogCap);
}

bool NotifyUser(const TNotifier& notifier, const std::string& title, const std::string& body,
                bool force, const std::string& kind) {
  std::string shown_title = Trim(title);
  std::string shown_body = Trim(body);
  if (shown_title.empty()) shown_title = notifier.app_name;
  // A body that is blank after trimming logs nothing and shows nothing.
  if (shown_body.empty()) return false;
  const bool enabled =
      JsonBoolOr(notifier.stores.Load(TStore::Integrations), "notificationsEnabled", true);
  // Logged before the enabled check: with notifications off and no force, the entry still lands in
  // the alert centre and the call returns false.
  AppendNotification(notifier.stores, shown_title, shown_body, kind);
  if (!force && !enabled) return false;
  // Shown with no lock held: the desktop may take up to 4.5 seconds.
  const auto& show = notifier.desktop.show_notification;
  // An unset show callback counts as not shown.
  return show && show(shown_title, shown_body);
}

void AddNotificationRoutes(TRouteTable& table, const TNotifier& notifier) {
  table.push_back(
      {"POST",
       "/api/tavora/notify",
       {TAccessNeed::Read},
       TBodyKind::Json,
       [notifier](const TRouteCall& request) {
         const Json& body = request.body;
         if (auto refused =
                 RefuseOverlongMembers(body, {{"title", "Notification title", kMaxShortText},
                                              {"body", "Notification text", kMaxNoteText},
                                              {"kind", "Notification kind", kMaxShortText}}))
           return *refused;
         // Missing members take defaults: the application name, a fixed channel text, no force and
         // kind info.
         bool shown =
             NotifyUser(notifier, JsonTextOr(body, "title", notifier.app_name),
                        JsonTextOr(body, "body", "Desktop & mobile notification channel active."),
                        JsonBoolOr(body, "force", false), JsonTextOr(body, "kind", "info"));
         std::string message =
             std::string("Notification logged") +
             (shown ? " and dispatched to OS notification center" : " in app alert center") + ".";
         return SendJsonValue(
             Json{{"ok", true}, {"osDelivered", shown}, {"message", std::move(message)}});
       }});
}

}  // namespace tavora
