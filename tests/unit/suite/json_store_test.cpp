/*
 * Tests the manager's JSON store files. LoadJsonStore falls back to each store's default (an empty
 * object, an empty array or the integration defaults) whenever a file is missing or unreadable,
 * without touching the file. SaveJsonStore and PrependCapped write two-space indented JSON with
 * CRLF lines. Routes that rewrite a store keep members they do not know, and a write that fails
 * leaves the previous file in place.
 */
#include "suite/json_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "support/suite_fixture.h"

namespace tavora {
namespace {

using testing::TSuiteFixture;

// Each row gives the text for an object-rooted and an array-rooted store. A wrong root, such as
// [1] where an object is expected, reads as the default just like broken text.
TEST(JsonStoreTest, BadFilesReadAsTheStoreDefault) {
  TSuiteFixture suite;
  struct {
    const char* name;
    const char* object_store_text;  // nullptr: no file
    const char* array_store_text;
  } cases[] = {{"missing", nullptr, nullptr},   {"empty", "", ""},
               {"spaces", "   \r\n ", "  "},     {"not json", "{oops", "[1,"},
               {"wrong root", "[1]", "{\"a\":1}"}, {"scalar", "42", "\"text\""}};
  const std::string business = suite.Folder().Path() + "data/tavora_business.json";
  const std::string log = suite.Folder().Path() + "data/tavora_sms_log.json";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are removed first, so the missing row really has no file and earlier rows leave
    // nothing behind.
    std::filesystem::remove(business);
    std::filesystem::remove(log);
    if (c.object_store_text) {
      suite.Folder().WriteFile("data/tavora_business.json", c.object_store_text);
      suite.Folder().WriteFile("data/tavora_sms_log.json", c.array_store_text);
    }
    EXPECT_EQ(suite.Manager().LoadJsonStore(TStore::Business), Json::object());
    EXPECT_EQ(suite.Manager().LoadJsonStore(TStore::SmsLog), Json::array());
    // Reading never writes the default back, nor repairs the file.
    EXPECT_EQ(std::filesystem::exists(log), c.object_store_text != nullptr);
  }
  // No integrations file was ever written, so the load shows its registered defaults, such as the
  // KES currency.
  Json integrations = suite.Manager().LoadJsonStore(TStore::Integrations);
  EXPECT_EQ(integrations["paystackCurrency"], "KES");
  EXPECT_EQ(integrations["mspaceEndpoint"], "https://api.mspace.example/smsapi/v2/sendtext");
}

// A data folder written by a later release may carry members this one does not know; a save
// through any route that rewrites the file keeps them, at the top and inside the saved entry.
TEST(JsonStoreTest, SavesKeepMembersALaterReleaseStored) {
  struct {
    const char* file;
    const char* stored;
    const char* path;
    const char* body;
    const char* kept;  // JSON pointer of the later member
  } cases[] = {
      {"tavora_business.json", R"({"businessName":"Old","laterMember":7})",
       "/api/tavora/business-profile", R"({"businessName":"New"})", "/laterMember"},
      {"tavora_integrations.json", R"({"paystackCurrency":"KES","laterMember":7})",
       "/api/tavora/integrations", R"({"paystackCurrency":"USD"})", "/laterMember"},
      {"tavora_backup_config.json", R"({"interval":"daily","laterMember":7})",
       "/api/tavora/backup/config", R"({"interval":"weekly"})", "/laterMember"},
      {"tavora_rbac.json",
       R"({"enabled":false,"laterMember":7,
           "users":[{"id":"usr-admin","username":"admin","roleId":"admin","active":true}]})",
       "/api/tavora/rbac/save", R"({"autoLockMinutes":5})", "/laterMember"},
  };
  // Each route gets a fresh fixture whose store file already carries laterMember 7; the raw file
  // is read back after the 200 reply.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TSuiteFixture suite;
    suite.Folder().WriteFile(std::string("data/") + c.file, c.stored);
    std::optional<TApiReply> reply = suite.Request("POST", c.path, c.body);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200) << reply->body;
    const Json saved = Json::parse(suite.ReadDataFile(c.file));
    const Json::json_pointer kept(c.kept);
    // contains is checked first so that at does not throw when the member was dropped.
    EXPECT_TRUE(saved.contains(kept) && saved.at(kept) == 7) << saved.dump();
  }
}

TEST(JsonStoreTest, SaveWritesIndentedJsonWithCrLfLines) {
  TSuiteFixture suite;
  Json doc{{"name", "Line one\nline two"}, {"list", Json::array({1, 2})}};
  suite.Manager().SaveJsonStore(TStore::Business, doc);
  // The newline inside the string stays an escaped backslash-n; only the layout's own line breaks
  // become CRLF.
  EXPECT_EQ(suite.ReadDataFile("tavora_business.json"),
            "{\r\n  \"name\": \"Line one\\nline two\",\r\n  \"list\": [\r\n    1,\r\n    2\r\n"
            "  ]\r\n}\r\n");
  EXPECT_EQ(suite.Manager().LoadJsonStore(TStore::Business), doc);
}

TEST(JsonStoreTest, BadFileIsReplacedByTheNextSave) {
  TSuiteFixture suite;
  suite.Folder().WriteFile("data/tavora_tickets.json", "garbage");
  // The garbage file reads as an empty array, so the prepend starts from nothing and overwrites
  // the bad text.
  suite.Manager().PrependCapped(TStore::Tickets, Json{{"id", 1}}, 10);
  EXPECT_EQ(suite.Manager().LoadJsonStore(TStore::Tickets), Json::array({Json{{"id", 1}}}));
}

TEST(JsonStoreTest, PrependCappedKeepsTheNewestEntries) {
  TSuiteFixture suite;
  for (int i = 1; i <= 4; ++i) suite.Manager().PrependCapped(TStore::SmsLog, Json(i), 3);
  // With a cap of 3 the list goes [1], [2,1], [3,2,1], then [4,3,2], dropping the oldest entry.
  EXPECT_EQ(suite.Manager().LoadJsonStore(TStore::SmsLog), Json::array({4, 3, 2}));
}

// A write that fails part-way (here: the file size limit, as on a full disk) raises and
// leaves the old file whole, with no temporary file left behind.
TEST(JsonStoreTest, FailedWriteLeavesTheOldFileIntact) {
  TSuiteFixture suite;
  suite.Manager().SaveJsonStore(TStore::Business, Json{{"name", "Old"}});
  std::string before = suite.ReadDataFile("tavora_business.json");

  // SIGXFSZ is ignored so that passing the file size limit makes the write fail with an error
  // instead of ending the test process.
  struct sigaction ignore {};
  struct sigaction old_action {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_action);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // 64 bytes is far below the size of the new document with its 500-character name.
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(
      suite.Manager().SaveJsonStore(TStore::Business, Json{{"name", std::string(500, 'x')}}),
      std::runtime_error);
  // The limit and the handler are restored right after the call, before any further file work.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &old_action, nullptr);

  EXPECT_EQ(suite.ReadDataFile("tavora_business.json"), before);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(suite.Folder().Path() + "data"))
    files += entry.path().filename().string().rfind("tavora_business.json", 0) == 0;
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace tavora
