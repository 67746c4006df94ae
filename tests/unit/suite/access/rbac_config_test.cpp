/*
 * Checks the access configuration as a JSON document. DefaultRbacConfig gives its preset roles and
 * single administrator; LoadRbac and SaveRbac read and write the file under the data folder.
 * FindUser and FindRole are case-insensitive lookups, HasPermission decides from role, user
 * overrides and suspension, and AddAudit keeps a capped audit log with the newest entry first.
 * Permission sets are compared as strings of Y and '.' in kPermissionNames order, so one expected
 * string covers every permission of a role or user.
 */
#include "suite/access/rbac_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "suite/access/audit.h"
#include "support/suite_fixture.h"

namespace tavora {
namespace {

using testing::TSuiteFixture;

// at() throws when a permission is absent, so an actions object that lacks one fails the test
// instead of reading as denied.
std::string Granted(const Json& actions) {
  std::string out;
  for (const char* name : kPermissionNames) out += actions.at(name).get<bool>() ? 'Y' : '.';
  return out;
}

// The default has access control off, no sign-in on start, no auto-lock, an empty audit log, five
// system roles with non-empty descriptions and one active administrator with an empty PIN hash.
// View and tab lists such as "__preset_frontdesk__" are kept exactly as written.
TEST(RbacConfigTest, DefaultHasFivePresetsAndOneAdministratorWithoutPin) {
  Json config = DefaultRbacConfig();
  EXPECT_EQ(config["enabled"], false);
  EXPECT_EQ(config["requireLoginOnStart"], false);
  EXPECT_EQ(config["autoLockMinutes"], 0);
  EXPECT_EQ(config["auditLog"], Json::array());
  struct {
    const char* id;
    bool full_access;
    const char* views;
    const char* tabs;
    const char* granted;
  } presets[] = {
      {"admin", true, R"(["*"])", R"(["*"])", "YYYYYYYYYY"},
      {"manager", false, R"(["*"])",
       R"(["customers","hardware","backups","updates","support","about"])", "YY.YYY..YY"},
      {"cashier", false, R"(["__preset_frontdesk__"])", R"(["customers","hardware"])", "Y...Y....."},
      {"accountant", false, R"(["__preset_finance__"])", R"(["customers","backups","about"])",
       "...YYY...."},
      {"viewer", false, R"(["0"])", "[]", "....Y....."},
  };
  // Roles are compared by position, so the preset order is part of the result: index 1 is the
  // manager and index 4 the viewer.
  ASSERT_EQ(config["roles"].size(), std::size(presets));
  for (size_t i = 0; i < std::size(presets); ++i) {
    const Json& role = config["roles"][i];
    SCOPED_TRACE(presets[i].id);
    EXPECT_EQ(role["id"], presets[i].id);
    EXPECT_EQ(role["isSystem"], true);
    EXPECT_EQ(role["fullAccess"], presets[i].full_access);
    EXPECT_EQ(role["allowedViews"], Json::parse(presets[i].views));
    EXPECT_EQ(role["allowedSuiteTabs"], Json::parse(presets[i].tabs));
    EXPECT_EQ(Granted(role["actions"]), presets[i].granted);
    EXPECT_FALSE(role["description"].get<std::string>().empty());
  }
  EXPECT_EQ(config["roles"][1]["name"], "Branch / Shift Manager");
  EXPECT_EQ(config["roles"][4]["description"],
            "Inspect assigned screens only. All create, edit, delete, refund & settings actions "
            "are blocked.");

  // The administrator's created timestamp is expected to be 19 characters long.
  ASSERT_EQ(config["users"].size(), 1u);
  const Json& admin = config["users"][0];
  EXPECT_EQ(admin["id"], "usr-admin");
  EXPECT_EQ(admin["name"], "Admin / Owner");
  EXPECT_EQ(admin["username"], "admin");
  EXPECT_EQ(admin["roleId"], "admin");
  EXPECT_EQ(admin["pinHash"], "");
  EXPECT_EQ(admin["active"], true);
  EXPECT_EQ(Granted(admin["actions"]), "YYYYYYYYYY");
  EXPECT_EQ(admin["createdAt"].get<std::string>().size(), 19u);
}

// Empty text, truncated JSON, an array and a bare boolean each load as the defaults, and the file
// keeps its damaged content.
TEST(RbacConfigTest, BrokenOrMissingFileReadsAsTheDefaultAndSavesAreWhole) {
  TSuiteFixture suite;
  const std::string path = suite.Folder().Path() + "data/tavora_rbac.json";
  for (const char* text : {"", "{\"enabled\":true,", "[{\"enabled\":true}]", "true"}) {
    SCOPED_TRACE(text);
    suite.Folder().WriteFile("data/tavora_rbac.json", text);
    Json config = LoadRbac(suite.Manager().Stores());
    EXPECT_EQ(config["enabled"], false);
    EXPECT_EQ(config["roles"].size(), 5u);
    EXPECT_EQ(suite.ReadDataFile("tavora_rbac.json"), text);  // not repaired by reading
  }
  // With the data folder gone, a save must create it, write two-space indented JSON with CRLF line
  // ends, and leave only the final file behind.
  std::filesystem::remove_all(suite.Folder().Path() + "data");
  Json config = DefaultRbacConfig();
  config["enabled"] = true;
  SaveRbac(suite.Manager().Stores(), config);  // creates the data folder
  EXPECT_EQ(LoadRbac(suite.Manager().Stores()), config);
  EXPECT_NE(suite.ReadDataFile("tavora_rbac.json").find("\r\n  \"enabled\": true,\r\n"),
            std::string::npos);
  for (const auto& entry : std::filesystem::directory_iterator(suite.Folder().Path() + "data"))
    EXPECT_EQ(entry.path().filename(), "tavora_rbac.json");  // no temporary file left behind
}

// Lookups trim and ignore case, and entries that are not objects (7, "x") are skipped. A users
// member that is an object rather than an array finds nothing. FindRole matches the id only, never
// the display name.
TEST(RbacConfigTest, LookUpsIgnoreCaseAndSkipEntriesThatAreNotObjects) {
  Json config = Json::parse(R"({
    "users":[7, {"id":"usr-1","username":"Wanjiku"}, {"id":"wanjiku","username":"other"}],
    "roles":["x", {"id":"Cashier","name":"Front"}]})");
  EXPECT_EQ(FindUser(config, " USR-1 ")->at("username"), "Wanjiku");
  // The first entry that matches by id or user name wins.
  EXPECT_EQ(FindUser(config, "wanjiku")->at("id"), "usr-1");
  EXPECT_EQ(FindUser(config, "nobody"), nullptr);
  EXPECT_EQ(FindUser(config, "  "), nullptr);
  EXPECT_EQ(FindUser(Json::parse(R"({"users":{}})"), "usr-1"), nullptr);
  EXPECT_EQ(FindRole(config, "cashier")->at("name"), "Front");
  EXPECT_EQ(FindRole(config, "Front"), nullptr);
}

// Each case answers every permission for one user JSON. Role ids match without regard to case. A
// non-boolean action counts as denied. A full-access role grants everything, and an unknown role
// grants nothing. A user's own actions replace the role's only when useCustomPermissions is on and
// actions are present; otherwise the role decides. A boolean false active denies everything, while
// a non-boolean one is ignored.
TEST(RbacConfigTest, HasPermissionFollowsRoleUserAndSuspension) {
  Json config = DefaultRbacConfig();
  config["roles"].push_back(Json::parse(
      R"({"id":"stylist","fullAccess":false,"actions":{"canCreate":true,"canPrint":"yes"}})"));
  // A second custom role, with full access and no actions object at all.
  config["roles"].push_back(Json::parse(R"({"id":"boss","fullAccess":true})"));
  // A manager role saved before refunds and discounts existed takes the preset's grant.
  config["roles"][1]["actions"].erase("canRefund");
  config["roles"][1]["actions"].erase("canDiscount");
  struct {
    const char* name;
    const char* user;
    const char* granted;  // expected, in kPermissionNames order
  } cases[] = {
      {"admin preset", R"({"roleId":"admin"})", "YYYYYYYYYY"},
      {"manager preset", R"({"roleId":"MANAGER"})", "YY.YYY..YY"},
      {"cashier preset", R"({"roleId":"cashier"})", "Y...Y....."},
      {"accountant preset", R"({"roleId":"accountant"})", "...YYY...."},
      {"viewer preset", R"({"roleId":"viewer"})", "....Y....."},
      {"custom role, non-boolean action", R"({"roleId":"stylist"})", "Y........."},
      {"custom full-access role", R"({"roleId":"boss"})", "YYYYYYYYYY"},
      {"admin id without a role entry", R"({"roleId":"ADMIN"})", "YYYYYYYYYY"},
      {"unknown role", R"({"roleId":"ghost"})", ".........."},
      {"unknown role, own actions", R"({"roleId":"ghost","useCustomPermissions":true,
         "actions":{"canExport":true}})",
       "...Y......"},
      {"custom permissions replace the role's", R"({"roleId":"cashier",
         "useCustomPermissions":true,"actions":{"canEdit":true}})",
       ".Y........"},
      {"own actions ignored unless switched on", R"({"roleId":"cashier",
         "actions":{"canDelete":true}})",
       "Y...Y....."},
      {"custom switch without actions falls back to the role", R"({"roleId":"cashier",
         "useCustomPermissions":true})",
       "Y...Y....."},
      {"custom permissions without the new members take the role's default", R"({"roleId":"manager",
         "useCustomPermissions":true,"actions":{"canCreate":true}})",
       "Y.......YY"},
      {"suspended administrator", R"({"roleId":"admin","active":false})", ".........."},
      {"active that is not a boolean", R"({"roleId":"viewer","active":"no"})", "....Y....."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json user = Json::parse(c.user);
    std::string granted;
    for (const char* permission : kPermissionNames)
      granted += HasPermission(config, &user, permission) ? 'Y' : '.';
    EXPECT_EQ(granted, c.granted);
  }
  // With no user, or with a null configuration, even the administrator role is denied.
  Json admin = Json::parse(R"({"roleId":"admin"})");
  EXPECT_FALSE(HasPermission(config, nullptr, "canCreate"));
  EXPECT_FALSE(HasPermission(Json(), &admin, "canCreate"));
}

// A non-array auditLog is replaced by a new list, a blank actor is recorded as "System", and
// actors are trimmed. Entries go in newest first with a 19-character ts. After 101 additions only
// the newest 100 remain.
TEST(RbacConfigTest, AuditLogKeepsTheNewestHundred) {
  Json config = Json::parse(R"({"auditLog":"not a list"})");
  AddAudit(config, "  ", "first");
  ASSERT_EQ(config["auditLog"].size(), 1u);
  EXPECT_EQ(config["auditLog"][0]["actor"], "System");
  EXPECT_EQ(config["auditLog"][0]["event"], "first");
  EXPECT_EQ(config["auditLog"][0]["ts"].get<std::string>().size(), 19u);
  for (int i = 2; i <= 101; ++i) AddAudit(config, " Amina ", "event " + std::to_string(i));
  ASSERT_EQ(config["auditLog"].size(), 100u);
  EXPECT_EQ(config["auditLog"][0]["event"], "event 101");
  EXPECT_EQ(config["auditLog"][0]["actor"], "Amina");
  EXPECT_EQ(config["auditLog"][99]["event"], "event 2");  // "first" was pushed out
}

}  // namespace
}  // namespace tavora
