/*
 * Drives the access HTTP routes through TSuiteFixture's requests: config view, save, sign-in,
 * sign-out and audit, together with the CheckAccess gate. StaffConfig stores a configuration with
 * access on, so most tests begin from known users and PINs. SignIn returns a session token that
 * later calls carry in the body or the query. Tests check status codes, exact members and error
 * texts, the stored file, and the manager's in-memory sessions, throttles and gate, with clocks
 * replaced wherever time matters.
 */
#include "suite/access/routes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "suite/access/audit.h"
#include "suite/access/pin_hash.h"
#include "suite/access/rbac_config.h"
#include "suite/request_gate.h"
#include "suite/tavora_manager.h"
#include "support/scoped_pin_iterations.h"
#include "support/suite_fixture.h"

namespace tavora {
namespace {

using testing::TSuiteFixture;

// SHA-256 of "TAVORA_PIN1|tavora-salon-spa|usr-admin|2468": the plain stored form.
constexpr const char* kPlainAdminHash =
    "f49bb65bf7459279138332f1c92ea625f63e72bb991c220bcc045bac47ff205b";

// One reply: HTTP status and body parsed as JSON.
struct TAnswer {
  int status;
  Json body;
};

// A null body sends an empty request body, and the query is passed on as written. Json::parse
// throws on a reply that is not JSON, so each route exercised here must answer JSON.
TAnswer Call(TSuiteFixture& suite, const char* method, const char* path, const Json& body,
             const std::string& query = "") {
  auto reply = suite.Request(method, path, body.is_null() ? "" : body.dump(), query);
  EXPECT_TRUE(reply);
  return {reply->status, Json::parse(reply->body)};
}

// Shorthand for a POST without a query.
TAnswer Post(TSuiteFixture& suite, const char* path, const Json& body) {
  return Call(suite, "POST", path, body);
}

// Access control on: the administrator (PIN 2468, plain stored form), a cashier "Cate" with
// PIN 1357, a suspended manager and a viewer without PIN.
Json StaffConfig(TSuiteFixture& suite) {
  // Starts from the defaults, so users index 0 to 3 are the administrator, the cashier, the
  // suspended manager and the viewer; tests below index users by these positions.
  Json config = DefaultRbacConfig();
  config["enabled"] = true;
  // The plain form, so sign-in tests can watch it being replaced by the stretched form.
  config["users"][0]["pinHash"] = kPlainAdminHash;
  config["users"].push_back(
      {{"id", "usr-cate"},
       {"name", "Cate"},
       {"username", "cate"},
       {"roleId", "cashier"},
       {"pinHash", StorablePinHash(suite.Manager().AppSlug(), "usr-cate", "1357")}});
  config["users"].push_back({{"id", "usr-max"},
                             {"name", "Max"},
                             {"username", "max"},
                             {"roleId", "manager"},
                             {"pinHash", ""},
                             {"active", false}});
  config["users"].push_back({{"id", "usr-val"},
                             {"name", "Val"},
                             {"username", "val"},
                             {"roleId", "viewer"},
                             {"pinHash", ""}});
  // Written straight to the store rather than through the save route, so no authorisation,
  // throttle or audit entry is involved.
  SaveRbac(suite.Manager().Stores(), config);
  return config;
}

// The login route accepts either an id or a user name in userId, since callers pass both. Any
// status other than 200 fails the test, and the token is then empty.
std::string SignIn(TSuiteFixture& suite, const char* user, const char* pin) {
  TAnswer answer = Post(suite, "/api/tavora/rbac/login", {{"userId", user}, {"pin", pin}});
  EXPECT_EQ(answer.status, 200) << answer.body;
  return answer.body.value("token", "");
}

// Passes when CheckAccess returns no refusal for a Create need on a POST.
bool GatePasses(TSuiteFixture& suite, const std::string& token) {
  return !CheckAccess(suite.Manager().Access(), TAccessNeed::Create, "POST", token);
}

// A user entry in any reply may say only whether a PIN is set, never carry the hash or a PIN.
void ExpectNoPinMaterial(const Json& user) {
  EXPECT_FALSE(user.contains("pinHash")) << user;
  EXPECT_FALSE(user.contains("pin")) << user;
  EXPECT_TRUE(user.contains("hasPin")) << user;
}

// With access off, the view lists exactly these members in this order. After sign-in, the token
// works both as _tvr_tok and as token in the query. Even a stray plain pin in the stored file is
// stripped from every user, hasPin follows whether a hash is stored, and the token is echoed back.
TEST(AccessRoutesTest, ConfigViewShowsWhoIsSignedInButNoPinMaterial) {
  TSuiteFixture suite;
  TAnswer off = Call(suite, "GET", "/api/tavora/rbac/config", nullptr);
  EXPECT_EQ(off.status, 200);
  std::vector<std::string> members;
  for (const auto& item : off.body.items()) members.push_back(item.key());
  EXPECT_EQ(members,
            (std::vector<std::string>{"ok", "enabled", "requireLoginOnStart", "autoLockMinutes",
                                      "roles", "users", "currentUser", "auditLog",
                                      "anonymousAuditLog"}));
  // While access control is off the administrator counts as signed in.
  EXPECT_EQ(off.body["currentUser"]["id"], "usr-admin");
  EXPECT_EQ(off.body["currentUser"]["hasPin"], false);

  Json config = StaffConfig(suite);
  config["users"][3]["pin"] = "9999";  // a stray plain PIN in a hand-edited file
  SaveRbac(suite.Manager().Stores(), config);
  std::string token = SignIn(suite, "cate", "1357");
  for (const char* query : {"_tvr_tok=", "token="}) {
    SCOPED_TRACE(query);
    TAnswer mine = Call(suite, "GET", "/api/tavora/rbac/config", nullptr, query + token);
    EXPECT_EQ(mine.body["currentUser"]["name"], "Cate");
    ExpectNoPinMaterial(mine.body["currentUser"]);
    for (const Json& user : mine.body["users"]) ExpectNoPinMaterial(user);
    EXPECT_EQ(mine.body["users"][0]["hasPin"], true);
    EXPECT_EQ(mine.body["users"][3]["hasPin"], false);
    EXPECT_EQ(mine.body["token"], token);
    EXPECT_FALSE(mine.body["auditLog"].empty());
  }
}

// A caller with no token, or with a token that is not a live session, gets only what a sign-in
// screen needs: no roles and no audit logs. The token member appears only when a token was sent.
// The cashier entry carries exactly id, name, username and roleId.
TEST(AccessRoutesTest, WithAccessOnAnonymousCallersSeeOnlyWhatSignInNeeds) {
  TSuiteFixture suite;
  StaffConfig(suite);
  SignIn(suite, "cate", "1357");  // leaves an audit entry that must not show
  for (const char* query : {"", "_tvr_tok=TVRSESS-000000000000000000000000"}) {
    SCOPED_TRACE(query);
    Json view = Call(suite, "GET", "/api/tavora/rbac/config", nullptr, query).body;
    std::vector<std::string> members;
    for (const auto& item : view.items()) members.push_back(item.key());
    std::vector<std::string> expected{"ok",    "enabled",     "requireLoginOnStart",
                                      "autoLockMinutes", "users", "currentUser"};
    if (*query) expected.push_back("token");
    EXPECT_EQ(members, expected);
    EXPECT_EQ(view["enabled"], true);
    EXPECT_TRUE(view["currentUser"].is_null());
    ASSERT_EQ(view["users"].size(), 4u);
    EXPECT_EQ(view["users"][1], Json({{"id", "usr-cate"},
                                      {"name", "Cate"},
                                      {"username", "cate"},
                                      {"roleId", "cashier"}}));
    EXPECT_EQ(view["users"][2]["active"], false);  // the sign-in list leaves suspended staff out
  }
}

// Access starts off, so this first save needs no PIN or session. The users come from the view with
// hasPin dropped and a plain PIN added.
TEST(AccessRoutesTest, FirstUseTurnsAccessOnAndSignsTheAdministratorIn) {
  TSuiteFixture suite;
  Json view = Call(suite, "GET", "/api/tavora/rbac/config", nullptr).body;
  Json users = view["users"];
  users[0].erase("hasPin");
  users[0]["pin"] = "2468";
  TAnswer saved = Post(suite, "/api/tavora/rbac/save",
                       {{"enabled", true},
                        {"roles", view["roles"]},
                        {"users", users},
                        {"auditNote", "Administrator PIN set; staff access turned on"}});
  // Turning access on signs the administrator in, and the returned token passes the gate while an
  // empty one does not.
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(saved.body["enabled"], true);
  EXPECT_EQ(saved.body["currentUser"]["id"], "usr-admin");
  EXPECT_EQ(saved.body["currentUser"]["hasPin"], true);
  const std::string token = saved.body["token"];
  EXPECT_TRUE(GatePasses(suite, token));
  EXPECT_FALSE(GatePasses(suite, ""));

  // The stored administrator has only a stretched hash that matches the PIN; the PIN text appears
  // nowhere in the file, and auditNote becomes the event.
  Json stored = LoadRbac(suite.Manager().Stores());
  EXPECT_EQ(stored["enabled"], true);
  const Json& admin = stored["users"][0];
  EXPECT_FALSE(admin.contains("pin"));
  EXPECT_FALSE(admin.contains("hasPin"));
  EXPECT_TRUE(PinMatches(suite.Manager().AppSlug(), "usr-admin",
                         admin["pinHash"].get<std::string>(), "2468"));
  EXPECT_EQ(suite.ReadDataFile("tavora_rbac.json").find("2468"), std::string::npos);
  // Nobody was signed in to make the first save.
  EXPECT_EQ(stored["auditLog"][0]["actor"], "Admin");
  EXPECT_EQ(stored["auditLog"][0]["event"], "Administrator PIN set; staff access turned on");
}

// Each case uses a fresh fixture. Turning access on needs an administrator PIN (422), and a save
// must leave an active administrator (422). With access on, a save needs a signed-in user holding
// the user-management right, or the right administrator PIN; the cashier's PIN does not count. A
// 403 carries rbacDenied. Comparing the file before and after shows that no refusal writes
// anything.
TEST(AccessRoutesTest, SaveRefusalsChangeNothing) {
  const Json no_pin_admin = Json::array({{{"id", "usr-admin"}, {"roleId", "admin"}}});
  const Json suspended_admin =
      Json::array({{{"id", "usr-admin"}, {"roleId", "admin"}, {"pin", "2468"}, {"active", false}},
                   {{"id", "usr-x"}, {"roleId", "manager"}, {"pin", "1111"}}});
  const char* denied =
      "Administrator permission or Admin PIN is required to update users and roles.";
  struct {
    const char* name;
    bool staff_config;      // access control on with StaffConfig; else the default (off)
    const char* signed_in;  // user whose session token the save carries
    Json body;
    int status;
    const char* error;
  } cases[] = {
      {"turning on without an administrator PIN",
       false,
       nullptr,
       {{"enabled", true}, {"users", no_pin_admin}},
       422,
       "Set a 4-8 digit PIN on your Owner / Administrator account before turning on Staff "
       "Access."},
      {"only administrator suspended",
       false,
       nullptr,
       {{"users", suspended_admin}},
       422,
       "At least one active Owner / Administrator account must remain enabled."},
      {"nobody signed in, no admin PIN", true, nullptr, {{"enabled", false}}, 403, denied},
      {"wrong admin PIN", true, nullptr, {{"enabled", false}, {"adminPin", "2469"}}, 403, denied},
      {"signed in without the user right", true, "usr-cate", {{"enabled", false}}, 403, denied},
      {"cashier PIN as admin PIN",
       true,
       nullptr,
       {{"enabled", false}, {"adminPin", "1357"}},
       403,
       denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSuiteFixture suite;
    if (c.staff_config) StaffConfig(suite);
    Json body = c.body;
    // The only signed-in case is the cashier, whose PIN is 1357.
    if (c.signed_in) body["token"] = SignIn(suite, c.signed_in, "1357");
    const std::string before = suite.ReadDataFile("tavora_rbac.json");
    TAnswer answer = Post(suite, "/api/tavora/rbac/save", body);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body["ok"], false);
    EXPECT_EQ(answer.body["error"], c.error);
    EXPECT_EQ(answer.body.contains("rbacDenied"), c.status == 403);
    EXPECT_EQ(suite.ReadDataFile("tavora_rbac.json"), before);
  }
}

// Users come from the view, so they hold no PIN material, yet every stored hash is kept unchanged,
// even the administrator's plain one. The administrator PIN is trimmed. Members the body leaves
// out, such as enabled and roles, keep their stored values. The added user gets an id starting
// with "usr-" and a stretched hash.
TEST(AccessRoutesTest, AdminPinOrUserRightAuthorisesASaveAndStoredPinsAreKept) {
  TSuiteFixture suite;
  Json config = StaffConfig(suite);
  Json users = Call(suite, "GET", "/api/tavora/rbac/config", nullptr).body["users"];
  users.push_back({{"name", "New"}, {"username", "new"}, {"roleId", "viewer"}, {"pin", "4321"}});
  TAnswer saved = Post(suite, "/api/tavora/rbac/save",
                       {{"users", users}, {"adminPin", " 2468 "}, {"autoLockMinutes", 5}});
  ASSERT_EQ(saved.status, 200) << saved.body;
  // Nobody was signed in: the holder of the admin PIN is now.
  EXPECT_EQ(saved.body["currentUser"]["id"], "usr-admin");
  EXPECT_TRUE(GatePasses(suite, saved.body["token"]));

  Json stored = LoadRbac(suite.Manager().Stores());
  EXPECT_EQ(stored["enabled"], true);  // kept from the stored configuration
  EXPECT_EQ(stored["autoLockMinutes"], 5);
  EXPECT_EQ(stored["roles"], config["roles"]);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(stored["users"][i]["pinHash"], config["users"][i]["pinHash"]);
  const Json& added = stored["users"][4];
  EXPECT_EQ(added["id"].get<std::string>().rfind("usr-", 0), 0u);
  EXPECT_TRUE(PinMatches(suite.Manager().AppSlug(), added["id"].get<std::string>(),
                         added["pinHash"].get<std::string>(), "4321"));
  // Without an auditNote the standard event is logged, with the administrator's display name as
  // actor.
  EXPECT_EQ(stored["auditLog"][0]["event"], "Updated staff users, roles & screen permissions");
  EXPECT_EQ(stored["auditLog"][0]["actor"], "Admin / Owner");

  // A signed-in administrator saves without the PIN and gets no second token.
  std::string token = SignIn(suite, "admin", "2468");
  // A save with a live session echoes its token; the sessions are the one the PIN save created and
  // the one from sign-in, so no third is added.
  TAnswer again = Post(suite, "/api/tavora/rbac/save", {{"token", token}, {"enabled", false}});
  ASSERT_EQ(again.status, 200) << again.body;
  EXPECT_EQ(again.body["token"], token);
  EXPECT_EQ(suite.Manager().Access().Sessions().size(), 2u);
}

// Unknown, malformed or wrongly typed ids and suspended accounts are refused without an audit
// entry; a wrong or missing PIN answers 401 and is logged. An empty userId falls back to username,
// matched without regard to case, and a user with no stored PIN signs in with any PIN.
TEST(AccessRoutesTest, SignInAnswersAndAuditTrail) {
  TSuiteFixture suite;
  StaffConfig(suite);
  struct {
    const char* name;
    std::string body;
    int status;
    const char* error;
    const char* audited;  // newest audit event afterwards, nullptr when none is added
  } cases[] = {
      {"unknown user", R"({"userId":"ghost","pin":"1"})", 404, "User account not found.", nullptr},
      {"malformed body", "{userId:", 400, "The request body is not valid JSON.", nullptr},
      {"user id of the wrong type", R"({"userId":7})", 404, "User account not found.", nullptr},
      {"suspended", R"({"username":"max"})", 403,
       "This staff account is currently suspended. Contact your administrator.", nullptr},
      {"wrong PIN", R"({"userId":"usr-cate","pin":"0000"})", 401,
       "Incorrect PIN. Please try again.", "Failed PIN sign-in attempt blocked"},
      {"missing PIN", R"({"userId":"usr-cate"})", 401, "Incorrect PIN. Please try again.",
       "Failed PIN sign-in attempt blocked"},
      {"user name in another case", R"({"userId":"","username":"CATE","pin":"1357"})", 200, nullptr,
       "Signed in (cashier)"},
      {"no stored PIN: any PIN", R"({"username":"val","pin":"whatever"})", 200, nullptr,
       "Signed in (viewer)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t log_before = LoadRbac(suite.Manager().Stores())["auditLog"].size();
    size_t sessions_before = suite.Manager().Access().Sessions().size();
    auto reply = suite.Request("POST", "/api/tavora/rbac/login", c.body);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    Json answer = Json::parse(reply->body);
    Json log = LoadRbac(suite.Manager().Stores())["auditLog"];
    EXPECT_EQ(log.size(), log_before + (c.audited ? 1 : 0));
    if (c.audited) {
      EXPECT_EQ(log[0]["event"], c.audited);
    }
    // A refusal is exactly ok false plus the error, and it opens no session.
    if (c.error) {
      EXPECT_EQ(answer, Json({{"ok", false}, {"error", c.error}}));
      EXPECT_EQ(suite.Manager().Access().Sessions().size(), sessions_before);
      continue;
    }
    // A success answers exactly ok, token, user and config in that order. The config already shows
    // the new user and token, and the audit actor is the user's display name.
    std::vector<std::string> members;
    for (const auto& item : answer.items()) members.push_back(item.key());
    EXPECT_EQ(members, (std::vector<std::string>{"ok", "token", "user", "config"}));
    ExpectNoPinMaterial(answer["user"]);
    EXPECT_EQ(answer["config"]["currentUser"]["id"], answer["user"]["id"]);
    EXPECT_EQ(answer["config"]["token"], answer["token"]);
    EXPECT_EQ(log[0]["actor"], answer["user"]["name"]);
  }
}

// Signing in against the plain form rewrites the stored hash in stretched form; that hash still
// matches, and a second sign-in succeeds.
TEST(AccessRoutesTest, PlainStoredHashSignsInAndIsReplacedByTheStretchedForm) {
  TSuiteFixture suite;
  StaffConfig(suite);
  SignIn(suite, "usr-admin", "2468");
  std::string stored = LoadRbac(suite.Manager().Stores())["users"][0]["pinHash"];
  EXPECT_FALSE(IsPlainPinHash(stored));
  EXPECT_TRUE(PinMatches(suite.Manager().AppSlug(), "usr-admin", stored, "2468"));
  SignIn(suite, "usr-admin", "2468");  // and it still signs in
}

// The throttle's clock is frozen, so only the explicit steps below move time.
TEST(AccessRoutesTest, FiveWrongPinsPauseSignInForAMinute) {
  TSuiteFixture suite;
  StaffConfig(suite);
  auto now = std::chrono::steady_clock::now();
  suite.Manager().Access().SignInThrottle().SetClock([&now] { return now; });
  auto attempt = [&](const char* user, const char* pin) {
    return Post(suite, "/api/tavora/rbac/login", {{"userId", user}, {"pin", pin}});
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(attempt("usr-cate", "0000").status, 401);
  // Five failures by id pause the account, so the right PIN given by user name is refused too; the
  // pause follows the account, not the name typed.
  TAnswer paused = attempt("cate", "1357");  // even the right PIN, by any name
  EXPECT_EQ(paused.status, 429);
  EXPECT_EQ(paused.body, Json({{"ok", false},
                               {"error",
                                "Too many incorrect PIN attempts. Please wait a minute "
                                "and try again."}}));
  EXPECT_TRUE(suite.Manager().Access().Sessions().empty());
  // Six entries: the five failures and the paused attempt, all with the cashier as actor.
  Json log = LoadRbac(suite.Manager().Stores())["auditLog"];
  ASSERT_EQ(log.size(), 6u);
  for (const Json& entry : log) {
    EXPECT_EQ(entry["event"], "Failed PIN sign-in attempt blocked");
    EXPECT_EQ(entry["actor"], "Cate");
  }
  EXPECT_EQ(attempt("usr-admin", "2468").status, 200);  // other accounts are not affected

  // The pause lasts exactly one minute: at 59 seconds still 429, at 60 seconds the sign-in
  // succeeds.
  now += std::chrono::seconds(59);
  EXPECT_EQ(attempt("usr-cate", "1357").status, 429);
  now += std::chrono::seconds(1);
  EXPECT_EQ(attempt("usr-cate", "1357").status, 200);
}

// The audit route takes the actor from the session token, given as token or _tvrToken, and ignores
// any actor in the body. Without a live token the entry goes to a separate anonymous log with
// actor "anonymous". A blank event is answered 200 but not stored.
TEST(AccessRoutesTest, SignOutEndsTheSessionAndAuditEntriesCarryTheActor) {
  TSuiteFixture suite;
  StaffConfig(suite);
  std::string token = SignIn(suite, "cate", "1357");
  EXPECT_TRUE(GatePasses(suite, token));

  // The actor is the session's user, never the name the body gives.
  EXPECT_EQ(Post(suite, "/api/tavora/rbac/audit",
                 {{"event", "Opened the till"}, {"token", token}, {"actor", "Owner"}})
                .body,
            Json({{"ok", true}}));
  EXPECT_EQ(Post(suite, "/api/tavora/rbac/audit", {{"event", "Counted cash"}, {"_tvrToken", token}})
                .status,
            200);
  EXPECT_EQ(
      Post(suite, "/api/tavora/rbac/audit", {{"event", "Printed Z report"}, {"actor", "Owner"}})
          .status,
      200);
  EXPECT_EQ(Post(suite, "/api/tavora/rbac/audit", {{"event", "  "}, {"actor", "Cate"}}).status,
            200);
  Json log = LoadRbac(suite.Manager().Stores())["auditLog"];
  ASSERT_EQ(log.size(), 3u);  // the blank event was not recorded
  EXPECT_EQ(log[0]["actor"], "Cate");
  EXPECT_EQ(log[1]["actor"], "Cate");
  Json anonymous = LoadRbac(suite.Manager().Stores())["anonymousAuditLog"];
  ASSERT_EQ(anonymous.size(), 1u);  // kept apart from the staff's entries
  EXPECT_EQ(anonymous[0], Json({{"ts", anonymous[0]["ts"]},
                                {"actor", "anonymous"},
                                {"event", "Printed Z report"}}));

  // However many anonymous posts come, the staff's entries stay.
  for (size_t i = 0; i < kAuditLogCap + 5; ++i)
    Post(suite, "/api/tavora/rbac/audit", {{"event", "noise " + std::to_string(i)}});
  EXPECT_EQ(LoadRbac(suite.Manager().Stores())["auditLog"], log);
  EXPECT_EQ(LoadRbac(suite.Manager().Stores())["anonymousAuditLog"].size(), kAuditLogCap);

  // Sign-out is logged and ends the session; a second sign-out with the same token still answers
  // ok.
  EXPECT_EQ(Post(suite, "/api/tavora/rbac/logout", {{"token", token}}).body, Json({{"ok", true}}));
  EXPECT_EQ(LoadRbac(suite.Manager().Stores())["auditLog"][0]["event"],
            "Signed out / locked workstation");
  EXPECT_FALSE(GatePasses(suite, token));
  EXPECT_EQ(Post(suite, "/api/tavora/rbac/logout", {{"token", token}}).body, Json({{"ok", true}}));
  // An unknown token adds nothing.
  EXPECT_EQ(LoadRbac(suite.Manager().Stores())["auditLog"].size(), 4u);
}

// The administrator PIN throttle counts separately from the sign-in throttle and has its own
// frozen clock.
TEST(AccessRoutesTest, FiveWrongAdminPinsPauseTheAdminPinForAMinute) {
  TSuiteFixture suite;
  StaffConfig(suite);
  auto now = std::chrono::steady_clock::now();
  suite.Manager().Access().AdminPinThrottle().SetClock([&now] { return now; });
  auto save = [&](const char* pin) {
    return Post(suite, "/api/tavora/rbac/save", {{"adminPin", pin}});
  };
  const size_t log_before = LoadRbac(suite.Manager().Stores())["auditLog"].size();
  // Wrong administrator PINs answer 403 and log nothing.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(save("0000").status, 403);
  // A refusal changes nothing.
  EXPECT_EQ(LoadRbac(suite.Manager().Stores())["auditLog"].size(), log_before);
  // The sixth try is paused even with the right PIN, and only this paused attempt is logged, with
  // actor "Admin".
  TAnswer paused = save("2468");  // even the right PIN
  EXPECT_EQ(paused.status, 429);
  EXPECT_EQ(paused.body, Json({{"ok", false},
                               {"error",
                                "Too many incorrect PIN attempts. Please wait a minute "
                                "and try again."}}));
  Json log = LoadRbac(suite.Manager().Stores())["auditLog"];
  ASSERT_EQ(log.size(), log_before + 1);
  EXPECT_EQ(log[0]["event"], "Failed PIN sign-in attempt blocked");
  EXPECT_EQ(log[0]["actor"], "Admin");
  // A signed-in administrator needs no PIN and is not held up.
  std::string token = SignIn(suite, "usr-admin", "2468");
  // A save carrying an administrator's session needs no PIN, so the pause does not affect it.
  EXPECT_EQ(Post(suite, "/api/tavora/rbac/save", {{"token", token}}).status, 200);

  now += std::chrono::seconds(59);
  EXPECT_EQ(save("2468").status, 429);
  now += std::chrono::seconds(1);
  EXPECT_EQ(save("2468").status, 200);
  // After the pause, a success clears the count: four failures and a success stay below five, and
  // the next failure is 403 rather than 429.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(save("0000").status, 403);
  EXPECT_EQ(save("2468").status, 200);  // a success starts the count again
  EXPECT_EQ(save("0000").status, 403);
}

// New PINs are stretched without the manager lock: the gate, which needs that lock for every
// request, keeps answering while a save hashes a long staff list.
TEST(AccessRoutesTest, PinHashingOfASaveDoesNotHoldUpTheGate) {
  // Hashing slow enough to outlast many gate checks (a fifth of the program's count will do).
  testing::TScopedPinIterations slow(kDefaultPinIterations / 5);
  TSuiteFixture suite;
  StaffConfig(suite);
  std::string token = SignIn(suite, "usr-admin", "2468");
  Json users = LoadRbac(suite.Manager().Stores())["users"];
  for (int i = 0; i < 20; ++i)
    users.push_back({{"id", "usr-" + std::to_string(i)}, {"roleId", "viewer"}, {"pin", "1234"}});
  // Atomic because the save thread writes it while this thread reads it in the loop.
  std::atomic<bool> saving{true};
  int gate_answers = 0;
  std::thread save([&] {
    EXPECT_EQ(Post(suite, "/api/tavora/rbac/save", {{"token", token}, {"users", users}}).status,
              200);
    saving = false;
  });
  // Counts gate checks that succeed while the save is still running.
  while (saving) {
    EXPECT_TRUE(GatePasses(suite, token));
    ++gate_answers;
  }
  save.join();
  // Twenty stretched hashes take far longer than a handful of gate checks; under the lock the
  // gate would have answered at most once before and once after.
  EXPECT_GT(gate_answers, 5);
  // Four configured users plus twenty added ones.
  EXPECT_EQ(LoadRbac(suite.Manager().Stores())["users"].size(), 24u);
}

// The gate decides from the configuration as last saved, kept in memory: once known, the file
// is never read again (a damaged or missing file changes no answer), and the next save, or a
// restore that rewrote the file, is what it sees.
TEST(AccessRoutesTest, TheGateReadsTheSavedConfigurationNotTheFile) {
  // Once the configuration is known, damaging, rewriting or deleting the file changes no gate
  // answer: the empty token is still refused and the cashier's token still passes.
  TSuiteFixture suite;
  StaffConfig(suite);
  std::string token = SignIn(suite, "cate", "1357");
  const std::string file = suite.Folder().Path() + "data/tavora_rbac.json";
  for (const char* damage : {"{\"enabled\":false}", "garbage", ""}) {
    SCOPED_TRACE(damage);
    if (*damage)
      suite.Folder().WriteFile("data/tavora_rbac.json", damage);
    else
      std::filesystem::remove(file);
    EXPECT_FALSE(GatePasses(suite, ""));
    EXPECT_TRUE(GatePasses(suite, token));
  }
  suite.Folder().WriteFile("data/tavora_rbac.json", R"({"enabled":false})");
  // Tells the manager the files were replaced, so it reloads; the file's access-off setting then
  // lets an empty token through.
  suite.Manager().StoresReplacedOnDisk();
  EXPECT_TRUE(GatePasses(suite, ""));
  // A save through the store is seen at once, so the empty token is refused again.
  StaffConfig(suite);
  EXPECT_FALSE(GatePasses(suite, ""));
}

// With a ten-minute auto-lock and a frozen session clock, a gate check at exactly ten minutes
// still passes. Ten minutes and one second after that check, the session is refused with the same
// body as an unknown token, and the config view shows no current user.
TEST(AccessRoutesTest, AnEndedSessionAnswersLikeAnUnknownToken) {
  TSuiteFixture suite;
  Json config = StaffConfig(suite);
  config["autoLockMinutes"] = 10;
  SaveRbac(suite.Manager().Stores(), config);
  auto now = std::chrono::steady_clock::now();
  suite.Manager().Access().Sessions().SetClock([&now] { return now; });
  std::string token = SignIn(suite, "cate", "1357");
  auto gate = [&](const std::string& t) {
    return CheckAccess(suite.Manager().Access(), TAccessNeed::Create, "POST", t);
  };
  now += std::chrono::minutes(10);
  EXPECT_FALSE(gate(token));
  now += std::chrono::minutes(10) + std::chrono::seconds(1);
  std::optional<TRefusal> ended = gate(token), unknown = gate("TVRSESS-000000000000000000000000");
  ASSERT_TRUE(ended && unknown);
  EXPECT_EQ(RefusalAnswer(*ended).body, RefusalAnswer(*unknown).body);
  Json view = Call(suite, "GET", "/api/tavora/rbac/config", nullptr, "_tvr_tok=" + token).body;
  EXPECT_TRUE(view["currentUser"].is_null());
}

}  // namespace
}  // namespace tavora
