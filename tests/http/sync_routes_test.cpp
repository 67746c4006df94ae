// Team sync through the real server: the cloud relay is a stand-in that records every push, and
// queued phone actions travel through the server's own loopback address.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/json_read.h"
#include "fakes/fake_http_server.h"
#include "suite/feature_services.h"
#include "suite/outbound_client.h"
#include "suite/sync/cloud_sync.h"
#include "suite/tavora_manager.h"
#include "support/json_post.h"
#include "support/scoped_env.h"
#include "support/staff_accounts.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::PostJson;
using testing::TFakeHttpServer;
using testing::TFakeReply;
using testing::TRecordedRequest;
using testing::TRunningServer;
using testing::TScopedEnv;

// The route most tests post to, to run one cloud sync on demand.
const char* const kCloudNow = "/api/tavora/sync/cloud-now";
// The pinned time: lastCloudSyncAt and exportedAt record it in full, while sync replies carry only
// its time part.
const char* const kSyncedAt = "2026-03-14 09:26:53";

// The start-up background cycle stays out of the way: tests run cycles themselves.
TManagerTiming QuietTiming() {
  TManagerTiming timing;
  // A one-hour delay keeps the start-up cycle from firing during a test and adding its own pushes
  // to the recorded requests.
  timing.one_shot_delay_ms = 3600 * 1000;
  return timing;
}

// Builds the exact success text. The count appears twice: for example, Completed("TEAM-ABC", 4)
// gives appliedMobileActions 4 and the message "(4 mobile action(s) merged)".
std::string Completed(const std::string& room, int applied) {
  std::string count = std::to_string(applied);
  return R"({"ok":true,"roomCode":")" + room + R"(","appliedMobileActions":)" + count +
         R"(,"syncedAt":"09:26:53","message":"Cloud Sync completed ()" + count +
         R"( mobile action(s) merged)."})";
}

std::string Failed(const std::string& message) {
  // Compacted so the expected text matches the server's serialisation byte for byte.
  return CompactJson(Json{{"ok", false}, {"error", message}});
}

// The answer for any code or password that is missing, or shorter than four characters after
// trimming.
const char* const kEnterCredentials =
    "Enter your Team Sync Code and Team Sync Password (at least 4 characters each) first.";

class SyncRoutesTest : public ::testing::Test {
 protected:
  SyncRoutesTest()
      : api_base_("TAVORA_API_BASE", relay_.BaseUrl()), server_(QuietTiming()), clock_(kSyncedAt) {}

  TTavoraManager& Manager() { return server_.Server().Manager(); }
  // The push path embeds the manager's app slug, so scripts and filters match where the sync
  // client really posts.
  std::string PushPath() { return "/api/suite/" + Manager().AppSlug() + "/cloud-sync/push"; }
  // Scripts the reply for every POST to the push path until it is scripted again.
  void RelayAnswers(TFakeReply reply) { relay_.Script("POST", PushPath(), std::move(reply)); }
  // The relay hands these actions over on every push.
  void RelayQueues(const Json& actions) {
    RelayAnswers({200, CompactJson(Json{{"ok", true}, {"queued_actions", actions}})});
  }
  // The relay is the vendor address, which the background cycle's other steps (tickets, the
  // update check) also call: only the pushes count here.
  std::vector<Json> PushBodies() {
    std::vector<Json> bodies;
    for (const TRecordedRequest& request : relay_.Requests())
      if (request.path == PushPath()) bodies.push_back(Json::parse(request.body));
    return bodies;
  }
  // Reads through the manager, which returns the password in readable form even though the file on
  // disk does not hold it as plain text.
  Json Settings() { return Manager().LoadJsonStore(TStore::Integrations); }
  std::string SettingsFileText() {
    // The raw bytes of the store file, for checking what is kept at rest.
    std::ifstream file(server_.Folder().Path() + "data/tavora_integrations.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  Json Notifications() { return Manager().LoadJsonStore(TStore::Notifications); }
  testing::TPostAnswer Post(const std::string& path, const Json& body) {
    return PostJson(server_, path, CompactJson(body));
  }
  // An ASSERT in a void helper only leaves the helper, so the calling test carries on after a
  // failed post.
  void MustPost(const std::string& path, const Json& body) {
    testing::TPostAnswer answer = Post(path, body);
    ASSERT_EQ(answer.status, 200) << path << " " << answer.body;
  }
  // The same state view a push is expected to carry.
  Json State() { return Json::parse(server_.Client().Get("/api/state")->body); }

  // Members are built in declaration order, whatever the initializer list says. The relay exists
  // before the environment variable takes its address, and that variable is set before the server
  // starts. Destruction runs in reverse order.
  TFakeHttpServer relay_;
  TScopedEnv api_base_;
  TRunningServer server_;
  TPinnedClock clock_;
};

TEST_F(SyncRoutesTest, PushSendsJsonTypesAndMembersInOrderAndSavesTheCodeInUpperCase) {
  // An empty queue means the sync stops after a single push.
  RelayQueues(Json::array());
  testing::TPostAnswer answer =
      Post(kCloudNow, {{"syncRoomCode", "  team-abc "}, {"syncPasskey", " pass1234 "}});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, Completed("TEAM-ABC", 0));

  // An empty queue: one push, no follow-up.
  std::vector<TRecordedRequest> pushes = relay_.Requests();
  ASSERT_EQ(pushes.size(), 1u);
  const TRecordedRequest& push = pushes[0];
  EXPECT_EQ(push.method, "POST");
  EXPECT_EQ(push.query, "");
  EXPECT_EQ(push.Header("Content-Type"), "application/json");
  EXPECT_EQ(push.Header("Accept"), "application/json");
  EXPECT_EQ(push.Header("User-Agent"), OutboundUserAgent());
  // Only these five header names may appear. Names are lower-cased first, because HTTP header
  // names are case-insensitive.
  for (const auto& [name, value] : push.headers) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The stand-in's own entries name the connection, not the request.
    if (lower == "local_addr" || lower == "local_port" || lower == "remote_addr" ||
        lower == "remote_port")
      continue;
    EXPECT_TRUE(lower == "host" || lower == "accept" || lower == "user-agent" ||
                lower == "content-type" || lower == "content-length")
        << "unexpected header " << name;
  }
  Json body = Json::parse(push.body);
  std::vector<std::string> members;
  // This matches only if Json keeps members in the order they were written, so the list pins the
  // order in which the push writes them.
  for (auto it = body.begin(); it != body.end(); ++it) members.push_back(it.key());
  EXPECT_EQ(members, (std::vector<std::string>{"room_code", "passkey", "machine_id",
                                               "consume_queue", "state"}));
  EXPECT_EQ(body["room_code"], "TEAM-ABC");
  EXPECT_EQ(body["passkey"], "pass1234");
  EXPECT_EQ(body["machine_id"], Manager().MachineId());
  EXPECT_EQ(body["consume_queue"], true);
  // Nothing changes between the push and this read, so the pushed state must equal the current
  // state.
  EXPECT_EQ(body["state"], State());

  Json settings = Settings();
  EXPECT_EQ(settings["syncRoomCode"], "TEAM-ABC");
  EXPECT_EQ(settings["syncPasskey"], "pass1234");
  EXPECT_EQ(settings["lastCloudSyncAt"], kSyncedAt);
  // Sealed at rest; never in the reply.
  EXPECT_EQ(SettingsFileText().find("pass1234"), std::string::npos);
  EXPECT_EQ(answer.body.find("pass1234"), std::string::npos);
}

TEST_F(SyncRoutesTest, SavedValuesAreUsedAgainAndABlankTypedPasswordIsRefused) {
  RelayQueues(Json::array());
  // The first sync saves both values. Clearing the recorded requests leaves only the pushes that
  // reuse them.
  MustPost(kCloudNow, {{"syncRoomCode", "team-abc"}, {"syncPasskey", "pass1234"}});
  relay_.ClearRequests();

  // Nothing typed: both saved values. Only the code typed: the saved password.
  EXPECT_EQ(Post(kCloudNow, Json::object()).body, Completed("TEAM-ABC", 0));
  // Typing only a code both uses it and replaces the saved code, while the saved password is still
  // sent.
  EXPECT_EQ(Post(kCloudNow, {{"syncRoomCode", "other-room"}}).body, Completed("OTHER-ROOM", 0));
  std::vector<Json> pushes = PushBodies();
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[0]["room_code"], "TEAM-ABC");
  EXPECT_EQ(pushes[1]["room_code"], "OTHER-ROOM");
  for (const Json& push : pushes) EXPECT_EQ(push["passkey"], "pass1234");
  EXPECT_EQ(Settings()["syncRoomCode"], "OTHER-ROOM");
  EXPECT_EQ(Settings()["syncPasskey"], "pass1234");

  // Spaces are a typed password, trimmed to nothing.
  relay_.ClearRequests();
  // A password of spaces counts as typed, so the saved one is not used. Trimmed to nothing, it
  // fails the length check before any request goes out.
  testing::TPostAnswer blank = Post(kCloudNow, {{"syncPasskey", "   "}});
  EXPECT_EQ(blank.status, 422);
  EXPECT_EQ(blank.body, Failed(kEnterCredentials));
  EXPECT_TRUE(relay_.Requests().empty());
}

TEST_F(SyncRoutesTest, EachFailureAnswersItsTextAndSavesNothing) {
  struct TCase {
    const char* name;
    Json body;
    std::optional<TFakeReply> relay;  // nullopt: the relay address is a closed port
    int status;
    std::string answer;
  };
  const Json typed = {{"syncRoomCode", "team-abc"}, {"syncPasskey", "pass1234"}};
  const std::string refusal = R"({"ok":false,"error":"Wrong team password.","retry":false})";
  // Short or missing credentials give 422 before any call. An unreachable relay or a reply that is
  // not a JSON object gives 502. A non-2xx relay status is passed through with the relay's body. A
  // 200 whose ok is not exactly true becomes 422 with the body unchanged.
  const TCase cases[] = {
      {"short code", {{"syncRoomCode", "abc"}, {"syncPasskey", "pass1234"}}, TFakeReply{},
       422, Failed(kEnterCredentials)},
      {"short password", {{"syncRoomCode", "team-abc"}, {"syncPasskey", "abc"}}, TFakeReply{},
       422, Failed(kEnterCredentials)},
      {"nothing saved", Json::object(), TFakeReply{}, 422, Failed(kEnterCredentials)},
      {"unreachable relay", typed, std::nullopt, 502,
       Failed("Could not connect to Tavora Cloud Sync. Please check your internet connection.")},
      {"reply not JSON", typed, TFakeReply{200, "<html>busy</html>", "text/html"}, 502,
       Failed("Could not complete Cloud Sync right now. Please try again.")},
      {"reply not an object", typed, TFakeReply{200, R"([{"ok":true}])"}, 502,
       Failed("Could not complete Cloud Sync right now. Please try again.")},
      {"refused with an error status", typed, TFakeReply{403, refusal}, 403, refusal},
      {"refused with 200", typed, TFakeReply{200, refusal}, 422, refusal},
      {"ok not true", typed, TFakeReply{200, R"({"ok":"yes","queued_actions":[]})"}, 422,
       R"({"ok":"yes","queued_actions":[]})"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<TScopedEnv> closed;
    if (c.relay) RelayAnswers(*c.relay);
    else closed.emplace("TAVORA_API_BASE", "http://127.0.0.1:" + std::to_string(testing::FreePort()));
    testing::TPostAnswer answer = Post(kCloudNow, c.body);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body, c.answer);
  }
  // No case, failing at any stage, may create the integrations store.
  EXPECT_FALSE(std::filesystem::exists(server_.Folder().Path() + "data/tavora_integrations.json"));
}

// Staff access on and no session (the background cycle): the state read is refused, and a
// refusal is not pushed as the shop's state.
TEST_F(SyncRoutesTest, AStateTheServerRefusesIsNotReadable) {
  RelayQueues(Json::array());
  // Turning staff access on without a session makes the state read fail.
  testing::WriteStaffAccounts(server_);
  // CloudSyncNow is called directly with no session, as the background cycle does. The read fails
  // before anything is sent.
  TApiReply reply = CloudSyncNow(SyncServicesOf(Manager()), "team-abc", "pass1234");
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.body, Failed("Could not read local application state for cloud sync."));
  EXPECT_TRUE(relay_.Requests().empty());
}

class SyncActionsTest : public SyncRoutesTest {
 protected:
  void SetUp() override {
    // Service 1, product 1 with one unit in stock, and a sale paid with a payment reference. The
    // queued sales below are checked against these.
    MustPost("/api/service", {{"serviceName", "Skin Fade"}, {"priceKES", 800}});
    MustPost("/api/product", {{"productName", "Argan Oil"}, {"sellingPriceKES", 750}, {"stockQty", 1}});
    MustPost("/api/sale", {{"clientName", "Counter"},
                           {"services", Json::array({{{"serviceId", 1}}})},
                           {"mpesaAmountKES", 800},
                           {"mpesaRef", "QAB1C2D3E4"}});
  }

  // A sale queued by a phone: one service, plus the given payment and products.
  static Json QueuedSale(const Json& extra) {
    // update overwrites same-named members, so extra can add products or payments on top of the
    // one service.
    Json sale = {{"clientName", "Phone client"},
                 {"services", Json::array({{{"serviceId", 1}}})}};
    sale.update(extra);
    return {{"path", "/api/sale"}, {"body", sale}};
  }

  // One action of each kind, with what happens to it.
  Json MixedActions() {
    // Fourteen items, of which four apply: the stylist, the text-body service, the GET, and the
    // cash sale. Paths and methods are trimmed, and the method is upper-cased.
    return Json::array({
        // Defaults: POST, an object body sent as its JSON text.
        {{"path", " /api/stylist "}, {"body", {{"stylistName", "Amina"}}}},
        // A text body as it is; lower-case GET with a query, sent without a body.
        {{"path", "/api/service"}, {"body", R"({"serviceName":"Braids","priceKES":900})"}},
        {{"method", " get "}, {"path", "/api/state?from=phone"}, {"body", {{"ignored", true}}}},
        // No body: "{}", which the booking route refuses.
        {{"path", "/api/booking"}},
        // The allow-list.
        {{"method", "POST"}, {"path", "/api/tavora/sync/import"}, {"body", {{"actions", Json::array()}}}},
        {{"method", "POST"}, {"path", "/api/tavora/backup/restore"}},
        {{"path", "/api/settings"}, {"body", {{"salonName", "Hacked"}}}},
        {{"method", "DELETE"}, {"path", "/api/sale"}},
        {{"path", "/api/sale HTTP/1.1\r\nX-Injected: 1"}},
        {{"path", "api/sale"}},
        42,
        // Refused by the records store: an oversell and a reused M-Pesa code.
        QueuedSale({{"products", Json::array({{{"productId", 1}, {"qty", 5}}})},
                    {"cashAmountKES", 5000}}),
        QueuedSale({{"mpesaAmountKES", 800}, {"mpesaRef", "qab1c2d3e4"}}),
        QueuedSale({{"cashAmountKES", 800}}),
    });
  }
};

// Each refused action is listed as method, path and reason, joined by "; ". The two control
// characters of the injected path show as '?', and a non-object item shows as "(not an action)".
const char* const kNotApplied =
    "10 phone action(s) were not applied: "
    "POST /api/booking: Please enter the client name for this appointment.; "
    "POST /api/tavora/sync/import: not allowed; POST /api/tavora/backup/restore: not allowed; "
    "POST /api/settings: not allowed; DELETE /api/sale: not allowed; "
    "POST /api/sale HTTP/1.1??X-Injected: 1: not allowed; POST api/sale: not allowed; "
    "(not an action): not allowed; "
    "POST /api/sale: STOCK GUARD: Only 1 unit(s) of Argan Oil left on shelf (requested 5).; "
    "POST /api/sale: DUPLICATE M-PESA REF SHIELD: Code QAB1C2D3E4 was already used on receipt "
    "SLN-2026-0001.";

TEST_F(SyncActionsTest, OnlyAllowedActionsAnswered2xxCountAndTheRestAreListed) {
  RelayQueues(MixedActions());
  testing::TPostAnswer answer =
      Post(kCloudNow, {{"syncRoomCode", "team-abc"}, {"syncPasskey", "pass1234"}});
  EXPECT_EQ(answer.status, 200);
  // Four of the fourteen actions applied.
  EXPECT_EQ(answer.body, Completed("TEAM-ABC", 4));

  Json state = State();
  ASSERT_EQ(state["stylists"].size(), 1u);
  EXPECT_EQ(state["stylists"][0]["stylistName"], "Amina");
  // Two services and two sales: one of each from SetUp and one of each from the queue. Stock stays
  // at 1 because the oversell was refused.
  EXPECT_EQ(state["services"].size(), 2u);
  EXPECT_EQ(state["recentSales"].size(), 2u);
  EXPECT_EQ(state["products"][0]["stockQty"], 1.0);
  EXPECT_NE(state["settings"]["salonName"], "Hacked");

  // The follow-up carries the state the actions produced.
  std::vector<Json> pushes = PushBodies();
  ASSERT_EQ(pushes.size(), 2u);
  // At least one action applied, so a second push carries the new state with consume_queue false
  // and takes no more queued actions.
  EXPECT_EQ(pushes[1]["consume_queue"], false);
  EXPECT_EQ(pushes[1]["state"], state);

  Json notifications = Notifications();
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0]["kind"], "sync");
  EXPECT_EQ(notifications[0]["title"], "Team Sync");
  std::string listed = notifications[0]["body"];
  EXPECT_EQ(listed.find("pass1234"), std::string::npos);
  // The lower-case reference was still refused as a duplicate of the upper-case one saved in
  // SetUp.
  EXPECT_EQ(listed, kNotApplied) << listed;
}

TEST_F(SyncActionsTest, NoActionAnswered2xxMeansNoFollowUpPush) {
  // The settings path is not allowed and the booking lacks a client, so nothing applies, only one
  // push goes out, and the sync time is still saved.
  RelayQueues(Json::array({{{"path", "/api/settings"}}, {{"path", "/api/booking"}}}));
  EXPECT_EQ(Post(kCloudNow, {{"syncRoomCode", "team-abc"}, {"syncPasskey", "pass1234"}}).body,
            Completed("TEAM-ABC", 0));
  EXPECT_EQ(relay_.Requests().size(), 1u);
  EXPECT_EQ(Settings()["lastCloudSyncAt"], kSyncedAt);
}

TEST_F(SyncActionsTest, ImportAppliesTheSameWayAndAnswersTheFreshState) {
  struct TCase {
    const char* name;
    Json body;
    int applied;
  };
  // A missing or non-array actions member counts as no actions. Only the mixed case adds a
  // notification, and the relay is never called.
  const TCase cases[] = {
      {"no actions", Json::object(), 0},
      {"actions not an array", {{"actions", {{"path", "/api/stylist"}}}}, 0},
      {"mixed actions", {{"actions", MixedActions()}}, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TPostAnswer answer = Post("/api/tavora/sync/import", c.body);
    ASSERT_EQ(answer.status, 200);
    Json reply = Json::parse(answer.body);
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(reply["appliedCount"], c.applied);
    // The reply's state must equal a fresh read after each case's actions.
    EXPECT_EQ(reply["state"], State());
  }
  ASSERT_EQ(Notifications().size(), 1u);
  EXPECT_EQ(Notifications()[0]["body"], std::string(kNotApplied));
  EXPECT_TRUE(relay_.Requests().empty());
}

TEST_F(SyncRoutesTest, ExportWrapsTheStateWithTheInstallationsIdentity) {
  auto res = server_.Client().Get("/api/tavora/sync/export");
  ASSERT_EQ(res->status, 200);
  Json reply = Json::parse(res->body);
  std::vector<std::string> members;
  for (auto it = reply.begin(); it != reply.end(); ++it) members.push_back(it.key());
  EXPECT_EQ(members, (std::vector<std::string>{"ok", "appSlug", "appName", "version", "machineId",
                                               "exportedAt", "state"}));
  EXPECT_EQ(reply["appSlug"], Manager().AppSlug());
  EXPECT_EQ(reply["appName"], Manager().AppName());
  // exportedAt is the full pinned time, and the members follow the fixed order checked above.
  EXPECT_EQ(reply["version"], "1.2.0");
  EXPECT_EQ(reply["machineId"], Manager().MachineId());
  EXPECT_EQ(reply["exportedAt"], kSyncedAt);
  EXPECT_EQ(reply["state"], State());
}

// With staff access on, the caller's session reads the state, and each phone action needs its
// own session token.
TEST_F(SyncRoutesTest, WithStaffAccessOnPhoneActionsNeedTheirOwnSession) {
  testing::WriteStaffAccounts(server_);
  std::string cashier = testing::SignInAs(server_, "usr-cashier");
  ASSERT_FALSE(cashier.empty());
  RelayQueues(Json::array({
      {{"path", "/api/stylist"}, {"body", {{"stylistName", "No Session"}}}},
      {{"path", "/api/stylist"}, {"body", {{"stylistName", "Signed In"}, {"_tvrToken", cashier}}}},
  }));
  const Json typed = {{"syncRoomCode", "team-abc"}, {"syncPasskey", "pass1234"}};
  // Without a session in the body, the sync itself is refused with 401 before any push.
  EXPECT_EQ(Post(kCloudNow, typed).status, 401);

  Json with_session = typed;
  // The session token travels as the _tvrToken body member.
  with_session["_tvrToken"] = cashier;
  testing::TPostAnswer answer = Post(kCloudNow, with_session);
  EXPECT_EQ(answer.status, 200);
  // Only the action carrying its own token applies. The caller's session is not lent to queued
  // actions.
  EXPECT_EQ(answer.body, Completed("TEAM-ABC", 1));
  std::vector<Json> pushes = PushBodies();
  ASSERT_EQ(pushes.size(), 2u);
  ASSERT_EQ(pushes[1]["state"]["stylists"].size(), 1u);
  EXPECT_EQ(pushes[1]["state"]["stylists"][0]["stylistName"], "Signed In");
  EXPECT_EQ(Notifications()[0]["body"],
            "1 phone action(s) were not applied: POST /api/stylist: Please sign in with your "
            "staff account to perform this action.");
}

TEST_F(SyncRoutesTest, TheBackgroundCyclePushesOnlyWhenOnWithLongEnoughSavedValues) {
  RelayQueues(Json::array());
  struct TCase {
    const char* name;
    Json saved;
    bool pushes;
  };
  // Cases share the saved store, and each post merges only its members. The "short code" case
  // leaves sync enabled, "short password" restores the code, and "on" supplies the password, so
  // only the last case pushes.
  const TCase cases[] = {
      {"off", {{"syncRoomCode", "team-abc"}, {"syncPasskey", "pass1234"}, {"cloudSyncEnabled", false}}, false},
      {"short code", {{"syncRoomCode", " abc "}, {"cloudSyncEnabled", true}}, false},
      {"short password", {{"syncRoomCode", "team-abc"}, {"syncPasskey", "abc"}}, false},
      {"on", {{"syncPasskey", "pass1234"}}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    MustPost("/api/tavora/integrations", c.saved);
    relay_.ClearRequests();
    Manager().BackgroundCycle();
    std::vector<Json> pushes = PushBodies();
    ASSERT_EQ(pushes.size(), c.pushes ? 1u : 0u);
    // The push uses the saved, upper-cased code and consumes the queue.
    if (!c.pushes) continue;
    EXPECT_EQ(pushes[0]["room_code"], "TEAM-ABC");
    EXPECT_EQ(pushes[0]["passkey"], "pass1234");
    EXPECT_EQ(pushes[0]["consume_queue"], true);
    EXPECT_EQ(Settings()["lastCloudSyncAt"], kSyncedAt);
  }
}

}  // namespace
}  // namespace tavora
