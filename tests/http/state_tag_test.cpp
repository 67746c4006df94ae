// GET "/api/state" on the wire: its tag, 304 for a poll that names it, a new tag after every
// kind of change the snapshot shows, and JSON answers gzip-coded for clients that accept it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "common/clock.h"
#include "common/json_read.h"
#include "store/salon_db.h"
#include "support/gunzip.h"
#include "support/json_post.h"
#include "support/scoped_env.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;
using testing::Gunzip;
using testing::PostJson;
using testing::TRunningServer;
using testing::TScopedEnv;
using testing::TTempAppFolder;

// Each test gets a fresh server seeded with service 1 (Fade, 800) and product 1 (Argan Oil, 4 in
// stock), which Sell and the product cases refer to by id.
class StateTagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Post("/api/service", R"({"serviceCode":"FADE","serviceName":"Fade","priceKES":800})"),
              200);
    ASSERT_EQ(Post("/api/product", R"({"sku":"OIL","name":"Argan Oil","priceKES":500,"stockQty":4})"),
              200);
  }

  int Post(const std::string& path, const std::string& body) {
    return PostJson(server_, path, body).status;
  }
  // Uses a fresh client for each call, so the headers passed apply to this request alone.
  httplib::Result GetState(const httplib::Headers& headers = {}) {
    httplib::Client client = server_.Client();
    client.set_decompress(false);  // the coded body itself is checked
    return client.Get("/api/state", headers);
  }
  // Returns the ETag of a plain GET, or an empty string when the server does not answer.
  std::string Tag() {
    auto res = GetState();
    EXPECT_TRUE(res && res->status == 200);
    return res ? res->get_header_value("ETag") : "";
  }
  int Sell() { return Post("/api/sale", R"({"services":[{"serviceId":1}],"paymentMethod":"Cash"})"); }
  // Writes through a second connection opened on the same database file, bypassing the server's
  // own connection.
  void Exec(const std::string& sql) {
    SQLite::Database other(server_.Store().DatabasePath(), SQLite::OPEN_READWRITE);
    other.exec(sql);
  }

  // HOME and the secret key's folder inside the test's own folders (backups use both).
  TTempAppFolder home_;
  TScopedEnv home_env_{"HOME", home_.Path()};
  TScopedEnv config_env_{"XDG_CONFIG_HOME", home_.Path() + "config"};
  // The server is declared after the environment members, so they are constructed first and it
  // starts with HOME and XDG_CONFIG_HOME already pointing into home_. They are destroyed after it,
  // in reverse order.
  TRunningServer server_;
};

TEST_F(StateTagTest, APollNamingTheTagIsAnswered304WithNoBody) {
  auto full = GetState();
  ASSERT_TRUE(full);
  const std::string tag = full->get_header_value("ETag");
  // rfind at position 0 is a prefix test: the tag must be a weak one.
  ASSERT_EQ(tag.rfind("W/\"", 0), 0u) << tag;
  // A list that contains the tag matches, and so does *. Any other tag, or the tag without its
  // closing quote, gets the full answer.
  struct {
    std::string if_none_match;
    int status;
  } cases[] = {
      {tag, 304},
      {tag.substr(2), 304},  // the same tag sent strong: compared weakly
      {"\"other\", " + tag, 304},
      {"*", 304},
      {"\"other\"", 200},
      {tag.substr(0, tag.size() - 1), 200},  // cut short: no closing quote
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.if_none_match);
    // Every poll accepts gzip, so a 200 comes back coded, and a 304 shows that nothing goes with
    // it, not even an encoding header.
    auto res = GetState({{"If-None-Match", c.if_none_match}, {"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->get_header_value("ETag"), tag);
    EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");
    if (c.status == 304) {
      EXPECT_TRUE(res->body.empty());
      EXPECT_FALSE(res->has_header("Content-Encoding"));
    } else {
      EXPECT_EQ(Gunzip(res->body), full->body);
    }
  }
}

TEST_F(StateTagTest, EveryChangeTheStateShowsGivesANewTag) {
  std::optional<TPinnedClock> clock;
  std::string backup_path;
  // The copy used by the records-file case is written to this path, and that case's change renames
  // it over the live file.
  const std::string copy = server_.Folder().Path() + "copy.sqlite3";
  struct {
    const char* name;
    std::function<void()> prepare;  // before the first tag
    std::function<void()> change;
    bool changes;
  } cases[] = {
      {"a sale", nullptr, [&] { EXPECT_EQ(Sell(), 200); }, true},
      {"a booking", nullptr,
       [&] { EXPECT_EQ(Post("/api/booking", R"({"clientName":"Wanjiku","serviceId":1})"), 200); },
       true},
      {"a service edit", nullptr,
       [&] {
         EXPECT_EQ(Post("/api/service", R"({"serviceCode":"FADE","serviceName":"Fade",)"
                                        R"("priceKES":850})"),
                   200);
       },
       true},
      {"a restock", nullptr,
       [&] { EXPECT_EQ(Post("/api/product", R"({"productId":1,"addQty":3})"), 200); }, true},
      {"the settings", nullptr,
       [&] { EXPECT_EQ(Post("/api/settings", R"({"salonName":"Kinyozi"})"), 200); }, true},
      {"a write by another connection", nullptr,
       [&] { Exec("UPDATE products SET stock_qty = 1 WHERE id = 1;"); }, true},
      {"a backup restored (the suite copies its tables in)",
       [&] {
         auto backup = PostJson(server_, "/api/tavora/backup/run-now", R"({"passphrase":"pass1234"})");
         ASSERT_EQ(backup.status, 200) << backup.body;
         backup_path = ParseJsonOrDiscarded(backup.body)["localPath"];
         // A sale after the backup makes the restore bring back different data, which gives the
         // tag something to change on.
         ASSERT_EQ(Sell(), 200);
       },
       [&] {
         auto restored = PostJson(server_, "/api/tavora/backup/restore",
                                  Json{{"passphrase", "pass1234"}, {"filePath", backup_path}}.dump());
         EXPECT_EQ(restored.status, 200) << restored.body;
       },
       true},
      {"the records file swapped",
       [&] {
         server_.Server().Salon().WithStore([&](TSalonSpaDB& store) {
           // Truncating the WAL first moves all committed pages into the main file, so the copy
           // holds the data as it stands.
           store.QueryInt("PRAGMA wal_checkpoint(TRUNCATE);");
           fs::copy_file(store.DatabasePath(), copy);
         });
         ASSERT_EQ(Sell(), 200);
       },
       [&] {
         server_.Server().Salon().WithStore([&](TSalonSpaDB& store) {
           // The file is swapped while the store is closed, and the test expects an empty string
           // back, the same value the callback returns.
           EXPECT_EQ(store.ReplaceFileWhileClosed([&] {
             fs::rename(copy, store.DatabasePath());
             return std::string();
           }), "");
         });
       },
       true},
      {"midnight", [&] { clock.emplace("2031-05-01 23:59:59"); },
       [&] { clock->Set("2031-05-02 00:00:00"); }, true},
      {"a read", nullptr,
       [&] { EXPECT_EQ(server_.Client().Get("/api/figures/daily")->status, 200); }, false},
      {"a refused sale", nullptr,
       [&] { EXPECT_EQ(Post("/api/sale", R"({"services":[{"serviceId":99}]})"), 400); }, false},
  };
  // prepare runs before the first tag is taken, so its own writes are already counted in "before"
  // and only the change can move the tag. The midnight case moves a pinned clock one second across
  // the date line with no write at all, and its tag still changes.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.prepare) c.prepare();
    const std::string before = Tag();
    auto body_before = GetState()->body;
    c.change();
    const std::string after = Tag();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after != before, c.changes);
    // The client holding the tag from before gets the new snapshot, not a 304.
    auto poll = GetState({{"If-None-Match", before}});
    // A client still holding the old tag gets a 304 only when nothing it can see has changed.
    EXPECT_EQ(poll->status, c.changes ? 200 : 304);
    if (c.changes) EXPECT_EQ(poll->get_header_value("ETag"), after);
    // Dropping the pinned clock after each case keeps every other case on its ordinary time.
    clock.reset();
  }
}

TEST_F(StateTagTest, JsonOverOneKilobyteIsGzippedWhenTheClientAcceptsIt) {
  const std::string identity = GetState()->body;
  // The snapshot after SetUp must be over 1 KB so that compression applies at all.
  ASSERT_GT(identity.size(), 1024u);
  struct {
    const char* accept_encoding;
    bool gzipped;
  } cases[] = {{"gzip, deflate, br", true}, {"br;q=1, gzip;q=0.5", true}, {"*", true},
               {"gzip;q=0", false},         {"gzip;q=0, *", false},      {"br", false},
               {"", false}};
  // A q of 0 refuses gzip even when * would allow it, and * alone allows it; br alone or an empty
  // header gets the plain body.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accept_encoding);
    auto res = GetState({{"Accept-Encoding", c.accept_encoding}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_EQ(res->get_header_value("Content-Encoding"), c.gzipped ? "gzip" : "");
    // Content-Length counts the bytes actually sent, coded or not.
    EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(res->body.size()));
    if (c.gzipped) {
      EXPECT_LT(res->body.size(), identity.size());
      EXPECT_EQ(Gunzip(res->body), identity);
    } else {
      EXPECT_EQ(res->body, identity);
    }
  }
  // A small answer goes out as it is.
  httplib::Client client = server_.Client();
  client.set_decompress(false);
  auto small = client.Post("/api/service", {{"Accept-Encoding", "gzip"}},
                           R"({"serviceName":"Trim","priceKES":300})", "application/json");
  ASSERT_TRUE(small);
  // The id is 2 because SetUp added service 1.
  EXPECT_EQ(small->body, R"({"ok":true,"serviceId":2})");
  EXPECT_FALSE(small->has_header("Content-Encoding"));
  // Unlike the state answers above, this small answer carries no Vary header at all.
  EXPECT_FALSE(small->has_header("Vary"));
}

// The tag only spares the body of a GET of the state: a write is always carried out, and
// other methods answer as they did.
TEST_F(StateTagTest, OtherMethodsIgnoreTheTag) {
  const std::string tag = Tag();
  httplib::Client client = server_.Client();
  const httplib::Headers conditional = {{"If-None-Match", tag}};
  // The sale is carried out even though its If-None-Match matches the current tag.
  auto sale = client.Post("/api/sale", conditional,
                          R"({"services":[{"serviceId":1}],"paymentMethod":"Cash"})",
                          "application/json");
  ASSERT_TRUE(sale);
  EXPECT_EQ(sale->status, 200);
  EXPECT_EQ(server_.Store().QueryInt("SELECT COUNT(*) FROM sales;"), 1);
  auto head = client.Head("/api/state", conditional);
  auto plain_head = client.Head("/api/state");
  ASSERT_TRUE(head && plain_head);
  // HEAD with the tag answers the same as HEAD without it, and not with 304.
  EXPECT_EQ(head->status, plain_head->status);
  EXPECT_NE(head->status, 304);
}

}  // namespace
}  // namespace tavora
