/*
 * Tests how messages are recorded and shown. AppendNotification and AppendSmsLog prepend to capped
 * lists in the manager's stores, and NotifyUser logs each non-blank message and shows it on the
 * desktop when notificationsEnabled is on or force is set. The notify route answers according to
 * whether the desktop took the message. The fixture records what was shown in shown_notifications
 * and lets a test choose the desktop's answer through desktop_answer.
 */
#include "suite/messaging/notifications.h"

#include <gtest/gtest.h>

#include "platform/desktop.h"
#include "suite/feature_services.h"
#include "suite/tavora_manager.h"
#include "support/suite_fixture.h"

namespace tavora {
namespace {

using testing::TSuiteFixture;

Json Notifications(TSuiteFixture& suite) {
  return suite.Manager().LoadJsonStore(TStore::Notifications);
}

TEST(NotificationsTest, ListsAreNewestFirstAndCapped) {
  TSuiteFixture suite;
  for (int i = 1; i <= 26; ++i)
    AppendNotification(suite.Manager().Stores(), "T" + std::to_string(i), "B", "info");
  for (int i = 1; i <= 51; ++i)
    AppendSmsLog(suite.Manager().Stores(), "MSpace Bulk SMS v2", "Sent (111)",
                 "S" + std::to_string(i), 2);
  Json notes = Notifications(suite);
  // Notifications keep 25 entries and the SMS log 50, so after 26 and 51 appends the first
  // entries, T1 and S1, are gone and the newest stand first.
  ASSERT_EQ(notes.size(), 25u);
  EXPECT_EQ(notes.front()["title"], "T26");
  EXPECT_EQ(notes.back()["title"], "T2");
  Json log = suite.Manager().LoadJsonStore(TStore::SmsLog);
  ASSERT_EQ(log.size(), 50u);
  EXPECT_EQ(log.front()["summary"], "S51");
  EXPECT_EQ(log.back()["summary"], "S2");
  std::vector<std::string> keys;
  // Members are compared in order, so the log entry layout createdAt, channel, recipients, status,
  // summary is fixed.
  for (auto it = log.front().begin(); it != log.front().end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"createdAt", "channel", "recipients", "status",
                                            "summary"}));
  EXPECT_EQ(log.front()["recipients"], 2);
  EXPECT_EQ(log.front()["createdAt"].get<std::string>().size(), 19u);
}

TEST(NotificationsTest, NotifyUserLogsAndShowsAccordingToTheSetting) {
  struct {
    const char* name;
    bool enabled;
    bool force;
    bool shown;
  } cases[] = {{"on", true, false, true},
               {"off", false, false, false},
               {"off but forced", false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSuiteFixture suite;
    suite.Manager().SaveJsonStore(TStore::Integrations,
                                  Json{{"notificationsEnabled", c.enabled}});
    EXPECT_EQ(
        NotifyUser(NotifierOf(suite.Manager()), "Shop's backup", " Saved. ", c.force, "backup"),
        c.shown);
    Json notes = Notifications(suite);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["title"], "Shop's backup");
    EXPECT_EQ(notes[0]["body"], "Saved.");
    EXPECT_EQ(notes[0]["kind"], "backup");
    EXPECT_EQ(suite.shown_notifications.size(), c.shown ? 1u : 0u);
  }
}

TEST(NotificationsTest, BlankTitleBecomesTheAppNameAndBlankBodyDoesNothing) {
  TSuiteFixture suite;
  // A body that is blank after trimming logs nothing and returns false even with force set; a
  // blank title is replaced by the app name both in the log and on the desktop.
  EXPECT_FALSE(NotifyUser(NotifierOf(suite.Manager()), "x", "   ", true, "info"));
  EXPECT_TRUE(Notifications(suite).empty());
  EXPECT_TRUE(NotifyUser(NotifierOf(suite.Manager()), "  ", "Body", false, "info"));
  EXPECT_EQ(Notifications(suite)[0]["title"], "Tavora Salon: Barber & Spa");
  ASSERT_EQ(suite.shown_notifications.size(), 1u);
  EXPECT_EQ(suite.shown_notifications[0].first, "Tavora Salon: Barber & Spa");
}

TEST(NotificationsTest, NotifyRouteDefaultsAndAnswers) {
  TSuiteFixture suite;
  // An empty body falls back to the default title, body and info kind; the answer's osDelivered
  // and message follow what the desktop reported.
  auto reply = suite.Request("POST", "/api/tavora/notify", "");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body,
            R"({"ok":true,"osDelivered":true,"message":"Notification logged and dispatched to OS notification center."})");
  Json note = Notifications(suite)[0];
  EXPECT_EQ(note["title"], "Tavora Salon: Barber & Spa");
  EXPECT_EQ(note["body"], "Desktop & mobile notification channel active.");
  EXPECT_EQ(note["kind"], "info");

  suite.desktop_answer = false;  // the desktop could not show it
  reply = suite.Request("POST", "/api/tavora/notify", R"({"title":"T","body":"B","kind":"update"})");
  EXPECT_EQ(reply->body,
            R"({"ok":true,"osDelivered":false,"message":"Notification logged in app alert center."})");
  EXPECT_EQ(Notifications(suite)[0]["kind"], "update");
}

TEST(NotificationsTest, NoDesktopSessionMeansNotShown) {
  testing::TScopedEnv display("DISPLAY", std::nullopt);
  testing::TScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  // With neither DISPLAY nor WAYLAND_DISPLAY set, the call returns false.
  EXPECT_FALSE(ShowDesktopNotification("Title", "Body"));
}

}  // namespace
}  // namespace tavora
