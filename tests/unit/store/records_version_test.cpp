// The records version a read transaction sees: equal while nothing is written, new after every
// kind of commit, and unknown while it cannot be told exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "store/salon_db.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddStylist;
using testing::TTempAppFolder;

std::optional<TRecordsVersion> VersionSeen(TSalonSpaDB& store) {
  std::optional<TRecordsVersion> version;
  store.WithReader([&](TSalonSpaDB& reader) { version = reader.RecordsVersion(); });
  return version;
}

void InsertFromAnotherConnection(const std::string& path) {
  SQLite::Database other(path, SQLite::OPEN_READWRITE);
  other.exec("INSERT INTO stylists (stylist_name, created_at) VALUES ('Njeri', 'x');");
}

class RecordsVersionTest : public ::testing::Test {
 protected:
  TTempAppFolder folder;
  TSalonSpaDB store{folder.DatabasePath(), 1};
};

TEST_F(RecordsVersionTest, StaysWhileNothingIsWritten) {
  const std::optional<TRecordsVersion> first = VersionSeen(store);
  ASSERT_TRUE(first);
  EXPECT_EQ(VersionSeen(store), first);
  EXPECT_EQ(store.RecordsVersion(), std::nullopt);  // outside a read transaction
}

TEST_F(RecordsVersionTest, ChangesWithEveryCommit) {
  struct {
    const char* name;
    std::function<void(TSalonSpaDB&)> write;
    bool changes;
  } cases[] = {
      {"write transaction", [](TSalonSpaDB& s) { AddStylist(s, "Amina", 40); }, true},
      {"rolled back", [](TSalonSpaDB& s) {
         TWriteTransaction tx(s);
         s.Connection().exec("DELETE FROM stylists;");
       }, false},
      {"another connection", [](TSalonSpaDB& s) { InsertFromAnotherConnection(s.DatabasePath()); },
       true},
      {"file swap", [](TSalonSpaDB& s) {
         const std::string copy = s.DatabasePath() + ".copy";
         std::filesystem::copy_file(s.DatabasePath(), copy);
         s.ReplaceFileWhileClosed([&] {
           std::filesystem::rename(copy, s.DatabasePath());
           return std::string();
         });
       }, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TRecordsVersion> before = VersionSeen(store);
    c.write(store);
    const std::optional<TRecordsVersion> after = VersionSeen(store);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(*after != *before, c.changes);
  }
}

// Raw SQL on the write connection commits without the store counting it: the version is
// unknown until the next write transaction counts that commit with its own.
TEST_F(RecordsVersionTest, ACommitOutsideAWriteTransactionIsUnknownUntilTheNextOne) {
  const std::optional<TRecordsVersion> before = VersionSeen(store);
  store.Connection().exec("UPDATE settings SET salon_name = 'Kinyozi' WHERE id = 1;");
  EXPECT_EQ(VersionSeen(store), std::nullopt);
  EXPECT_EQ(VersionSeen(store), std::nullopt);
  AddStylist(store, "Amina", 40);
  const std::optional<TRecordsVersion> after = VersionSeen(store);
  ASSERT_TRUE(after);
  EXPECT_NE(after, before);
}

// Another connection commits after the snapshot was pinned: the data version no longer tells
// which of its commits the snapshot holds.
TEST_F(RecordsVersionTest, ACommitElsewhereDuringTheReadMakesItUnknown) {
  store.WithReader([&](TSalonSpaDB& reader) {
    EXPECT_TRUE(reader.RecordsVersion());
    InsertFromAnotherConnection(store.DatabasePath());
    EXPECT_EQ(reader.RecordsVersion(), std::nullopt);
  });
  EXPECT_TRUE(VersionSeen(store));
}

TEST_F(RecordsVersionTest, AnotherOpeningOfTheSameFileHasVersionsOfItsOwn) {
  const std::optional<TRecordsVersion> first = VersionSeen(store);
  TSalonSpaDB second(folder.DatabasePath(), 1);
  EXPECT_NE(VersionSeen(second), first);
}

}  // namespace
}  // namespace tavora
