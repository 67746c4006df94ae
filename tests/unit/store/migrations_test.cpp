#include "store/migrations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "store/salon_db.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TTempAppFolder;

// Reads SQLite's user_version header field, which these tests treat as the schema version; a file
// that was never stamped reads 0.
int FileVersion(SQLite::Database& db) {
  SQLite::Statement q(db, "PRAGMA user_version;");
  q.executeStep();
  return q.getColumn(0).getInt();
}

bool HasColumn(SQLite::Database& db, const std::string& table, const std::string& column) {
  SQLite::Statement q(db, "SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2;");
  q.bind(1, table);
  q.bind(2, column);
  q.executeStep();
  return q.getColumn(0).getInt() == 1;
}

// Every table's columns as "name type notnull default", for comparing two files' schemas.
std::string SchemaShape(SQLite::Database& db) {
  std::string shape;
  // Tables are sorted by name and SQLite's own tables are left out, so two files with the same
  // tables give the same string whatever order the tables were created in.
  SQLite::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                               "NOT LIKE 'sqlite_%' ORDER BY name;");
  while (tables.executeStep()) {
    SQLite::Statement columns(db, "SELECT name, type, \"notnull\", IFNULL(dflt_value, '-') "
                                  "FROM pragma_table_info(?1);");
    columns.bind(1, tables.getColumn(0).getString());
    shape += tables.getColumn(0).getString() + ":";
    while (columns.executeStep())
      for (int i = 0; i < 4; ++i) shape += " " + columns.getColumn(i).getString();
    shape += "\n";
  }
  return shape;
}

std::string FileBytes(const std::string& path) {
  // Binary mode reads the bytes exactly as stored, which the byte-for-byte check in the newer-file
  // test relies on.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A file as the first release left it: its seven tables without the later columns, indexes and
// tables, no version, and a sale and a booking on it.
void WriteFirstReleaseFile(const std::string& path) {
  { TSalonSpaDB fresh(path); }
  // The store scoped just above has already created the file at the current schema and closed it,
  // so this plain connection can strip it back.
  SQLite::Database db(path, SQLite::OPEN_READWRITE);
  // One batch removes what later releases added, then adds one sale and one booking whose values
  // must survive the upgrade; version 0 makes the store treat the file as older than
  // kSchemaVersion.
  db.exec(
      "DROP TABLE walk_ins; ALTER TABLE stylists DROP COLUMN working_hours; "
      "DROP TABLE credit_notes; DROP TABLE stylist_ledger; DROP TABLE price_changes; "
      "DROP INDEX payouts_day; ALTER TABLE sales DROP COLUMN discount_kes; "
      "ALTER TABLE sales DROP COLUMN discount_reason; ALTER TABLE sales DROP COLUMN tips_kes; "
      "ALTER TABLE commission_payouts DROP COLUMN tips_kes; "
      "DROP INDEX sales_customer; DROP INDEX bookings_customer; DROP TABLE client_notes; "
      "DROP TABLE customers; DROP TABLE confirmed_payments; DROP INDEX sales_period; "
      "ALTER TABLE sales DROP COLUMN mpesa_verified; ALTER TABLE products DROP COLUMN active;"
      "ALTER TABLE sales DROP COLUMN customer_id; ALTER TABLE bookings DROP COLUMN customer_id;"
      "INSERT INTO sales (receipt_no, sale_date, client_name, stylist_name, total_amount_kes, "
      "payment_method, created_at) VALUES ('RCP-1', '2026-01-02', 'Amina', 'Joy', 1500, 'Cash', "
      "'2026-01-02 10:00:00');"
      "INSERT INTO bookings (booking_no, client_name, stylist_name, service_name, booking_date, "
      "booking_time, created_at) VALUES ('BK-1', 'Amina', 'Joy', 'Braids', '2026-01-03', "
      "'10:00', '2026-01-02 10:00:00');"
      "PRAGMA user_version = 0;");
}

TEST(MigrationsTest, NewFileIsCreatedAtTheLatestVersionWithoutACopy) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  EXPECT_EQ(FileVersion(store.Connection()), kSchemaVersion);
  EXPECT_TRUE(HasColumn(store.Connection(), "sales", "customer_id"));
  // A new file has no earlier data to keep, so no copy is written next to it.
  EXPECT_FALSE(std::filesystem::exists(PreUpgradeCopyPath(folder.DatabasePath())));
}

TEST(MigrationsTest, FirstReleaseFileIsCopiedThenUpgradedToTheNewFileSchema) {
  TTempAppFolder old_folder, new_folder;
  WriteFirstReleaseFile(old_folder.DatabasePath());
  TSalonSpaDB upgraded(old_folder.DatabasePath());
  // The same build creates the fresh file, so the upgraded schema must equal it column for column.
  TSalonSpaDB fresh(new_folder.DatabasePath());

  EXPECT_EQ(FileVersion(upgraded.Connection()), kSchemaVersion);
  EXPECT_EQ(SchemaShape(upgraded.Connection()), SchemaShape(fresh.Connection()));
  // customer_id = '' shows that the added column gave existing rows an empty string, while the
  // receipt and total kept their values.
  EXPECT_EQ(upgraded.QueryInt("SELECT COUNT(*) FROM sales WHERE receipt_no = 'RCP-1' AND "
                              "total_amount_kes = 1500 AND customer_id = '';"),
            1);
  EXPECT_EQ(upgraded.QueryInt("SELECT COUNT(*) FROM bookings WHERE customer_id = '';"), 1);

  // The copy keeps the file exactly as it stood before any step: version 0, no customer_id and its
  // one sale.
  SQLite::Database copy(PreUpgradeCopyPath(old_folder.DatabasePath()), SQLite::OPEN_READONLY);
  EXPECT_EQ(FileVersion(copy), 0);
  EXPECT_FALSE(HasColumn(copy, "sales", "customer_id"));
  EXPECT_EQ(copy.execAndGet("SELECT COUNT(*) FROM sales;").getInt(), 1);
}

TEST(MigrationsTest, NewerFileIsRefusedAndLeftByteForByte) {
  TTempAppFolder folder;
  { TSalonSpaDB store(folder.DatabasePath()); }
  {
    SQLite::Database db(folder.DatabasePath(), SQLite::OPEN_READWRITE);
    // Stamping one past kSchemaVersion makes the file newer than this build understands.
    db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion + 1) + ";");
  }
  // The bytes are taken after the raw connection has closed, so any later change can only come
  // from the refused open.
  const std::string before = FileBytes(folder.DatabasePath());
  try {
    TSalonSpaDB store(folder.DatabasePath());
    // Reaching this line means the constructor returned instead of throwing.
    FAIL() << "a newer file was opened";
  } catch (const TNewerDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("newer release"), std::string::npos);
  }
  // A refused file is neither rewritten nor copied.
  EXPECT_EQ(FileBytes(folder.DatabasePath()), before);
  EXPECT_FALSE(std::filesystem::exists(PreUpgradeCopyPath(folder.DatabasePath())));
}

void AddLoyaltyColumn(SQLite::Database& db) {
  db.exec("ALTER TABLE sales ADD COLUMN loyalty_points INTEGER NOT NULL DEFAULT 0;");
}
// The ALTER succeeds before the SELECT throws, so the test can check whether this half-done step
// is undone.
void AddTipThenFail(SQLite::Database& db) {
  db.exec("ALTER TABLE sales ADD COLUMN tip_kes REAL NOT NULL DEFAULT 0;");
  db.exec("SELECT no_such_column FROM sales;");
}

TEST(MigrationsTest, StepThatFailsLeavesTheFileWholeAtTheVersionBefore) {
  TTempAppFolder folder;
  WriteFirstReleaseFile(folder.DatabasePath());
  SQLite::Database db(folder.DatabasePath(), SQLite::OPEN_READWRITE);
  // The file starts at version 0; step 2 adds loyalty_points and step 3 throws after its own
  // ALTER.
  const TMigration steps[] = {{2, "loyalty", &AddLoyaltyColumn}, {3, "tips", &AddTipThenFail}};
  EXPECT_THROW(UpgradeSchema(db, folder.DatabasePath(), steps), SQLite::Exception);

  // Version 2 with loyalty_points and without tip_kes shows that each step commits on its own and
  // that a failed step is rolled back whole.
  EXPECT_EQ(FileVersion(db), 2);
  EXPECT_TRUE(HasColumn(db, "sales", "loyalty_points"));
  EXPECT_FALSE(HasColumn(db, "sales", "tip_kes"));
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM sales;").getInt(), 1);
  EXPECT_EQ(db.execAndGet("PRAGMA integrity_check;").getString(), "ok");
}

}  // namespace
}  // namespace tavora
