/*
 * Checks opening the database file: the first start creates the file, tables and the single seeded
 * settings row, and a second start keeps what was written. Further tests cover the write-ahead log
 * after close, rolling back an unfinished write transaction, schema constraints, and a file that
 * is not a database. Each test opens its own temporary folder, so no state carries between them.
 */
#include "store/salon_db.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/text.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TTempAppFolder;

// Reads one column of the settings row with id 1. The column name is spliced into the SQL text, so
// only fixed column names are passed.
std::string SettingText(TSalonSpaDB& db, const std::string& column) {
  SQLite::Statement q(db.Connection(), "SELECT " + column + " FROM settings WHERE id = 1;");
  q.executeStep();
  return q.getColumn(0).getString();
}

TEST(SalonDbTest, FirstStartCreatesFolderTablesAndSeededSettings) {
  TTempAppFolder folder;
  TSalonSpaDB db(folder.DatabasePath());
  EXPECT_TRUE(std::filesystem::exists(folder.DatabasePath()));
  SQLite::Statement tables(db.Connection(),
                           "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                           "'sqlite_%' ORDER BY rowid;");
  std::vector<std::string> names;
  while (tables.executeStep()) names.push_back(tables.getColumn(0).getString());
  // sqlite_master ordered by rowid follows creation order, so this also fixes the order in which
  // tables are created.
  EXPECT_EQ(names, (std::vector<std::string>{"settings", "stylists", "services", "products",
                                             "bookings", "sales", "commission_payouts",
                                             "customers", "client_notes", "confirmed_payments", "credit_notes",
                                      "stylist_ledger", "price_changes", "walk_ins"}));
  EXPECT_EQ(SettingText(db, "salon_name"), "Tavora Salon: Barber & Spa");
  EXPECT_EQ(SettingText(db, "tagline"),
            "Hair Styling, Braiding, Barbering, Nails & Spa Treatments");
  EXPECT_EQ(SettingText(db, "receipt_footer"),
            "Thank you for visiting \xE2\x80\x94 Look great, feel renewed!");
  EXPECT_EQ(SettingText(db, "kra_pin"), "PIN: P000000000A");
  EXPECT_TRUE(EndsWith(SettingText(db, "address_line"), "Ground Floor, Nairobi, Kenya"));
  EXPECT_TRUE(StartsWith(SettingText(db, "phone_email"), "+254 700 000 000 | "));
  EXPECT_EQ(db.QueryInt("PRAGMA foreign_keys;"), 1);
  EXPECT_EQ(SQLite::Statement(db.Connection(), "PRAGMA journal_mode;").executeStep(), true);
}

// Reopening must neither reseed settings nor drop rows written earlier.
TEST(SalonDbTest, SecondStartKeepsRowsAndSettings) {
  TTempAppFolder folder;
  {
    TSalonSpaDB db(folder.DatabasePath());
    db.Connection().exec("UPDATE settings SET salon_name = 'Kinyozi' WHERE id = 1;");
    db.Connection().exec(
        "INSERT INTO stylists (stylist_name, created_at) VALUES ('Amina', '2025-01-01 10:00:00');");
  }
  TSalonSpaDB db(folder.DatabasePath());
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM settings;"), 1);
  EXPECT_EQ(SettingText(db, "salon_name"), "Kinyozi");
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM stylists;"), 1);
}

TEST(SalonDbTest, OrderlyCloseLeavesAnEmptyWriteAheadLog) {
  TTempAppFolder folder;
  {
    TSalonSpaDB db(folder.DatabasePath());
    db.Connection().exec(
        "INSERT INTO stylists (stylist_name, created_at) VALUES ('Amina', '2025-01-01 10:00:00');");
  }
  std::string wal = folder.DatabasePath() + "-wal";
  // Passes whether the -wal file is gone or left empty.
  EXPECT_TRUE(!std::filesystem::exists(wal) || std::filesystem::file_size(wal) == 0);
}

// The failing exec throws before Commit, so the insert of 'Ghost' is expected to be discarded when
// tx leaves scope. The next transaction must then commit 'Real' alone.
TEST(SalonDbTest, UncommittedWriteIsRolledBackAndDoesNotRideAlong) {
  TTempAppFolder folder;
  TSalonSpaDB db(folder.DatabasePath());
  try {
    TWriteTransaction tx(db);
    db.Connection().exec(
        "INSERT INTO stylists (stylist_name, created_at) VALUES ('Ghost', '2025-01-01');");
    db.Connection().exec("INSERT INTO no_such_table VALUES (1);");  // fails mid-operation
    tx.Commit();
  } catch (const SQLite::Exception&) {
  }
  {
    TWriteTransaction tx(db);
    db.Connection().exec(
        "INSERT INTO stylists (stylist_name, created_at) VALUES ('Real', '2025-01-01');");
    tx.Commit();
  }
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM stylists WHERE stylist_name = 'Ghost';"), 0);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM stylists;"), 1);
}

TEST(SalonDbTest, ConstraintsAreEnforced) {
  TTempAppFolder folder;
  TSalonSpaDB db(folder.DatabasePath());
  auto& c = db.Connection();
  // Stylist 99 does not exist, a service code may be used only once, and only settings row id 1
  // may exist; each of these inserts must throw.
  EXPECT_THROW(c.exec("INSERT INTO commission_payouts (voucher_no, payout_date, stylist_id, "
                      "stylist_name, amount_kes, created_at) VALUES ('COM-1', 'd', 99, 'x', 1, 'c');"),
               SQLite::Exception);
  c.exec("INSERT INTO services (service_code, service_name, category, created_at) VALUES "
         "('SRV-A', 'Cut', 'Hair', 'c');");
  EXPECT_THROW(c.exec("INSERT INTO services (service_code, service_name, category, created_at) "
                      "VALUES ('SRV-A', 'Cut 2', 'Hair', 'c');"),
               SQLite::Exception);
  EXPECT_THROW(c.exec("INSERT INTO settings (id, salon_name, preset_type, tagline, address_line, "
                      "phone_email, kra_pin, mpesa_info, chair_label, staff_label, receipt_footer, "
                      "logo_data_uri, brand_color, sign1_title, sign2_title, sign3_title) VALUES "
                      "(2,'','','','','','','','','','','','','','','');"),
               SQLite::Exception);
}

TEST(SalonDbTest, FileThatIsNotADatabaseRaises) {
  TTempAppFolder folder;
  // Fills the database path with 4096 non-database bytes, so opening the store must throw.
  folder.WriteFile("data/salon_spa.sqlite3", std::string(4096, 'x'));
  EXPECT_ANY_THROW(TSalonSpaDB db(folder.DatabasePath()));
}

}  // namespace
}  // namespace tavora
