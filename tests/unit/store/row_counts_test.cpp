/*
 * Checks that CountNumberedRows agrees with a real SELECT COUNT(*) on commission_payouts after
 * each of a series of changes, made either through the store's own connection or through a second
 * store opened on the same database file. The steps run in order and build on each other, so each
 * check sees the rows left by every earlier step. A table the function does not accept must make
 * it throw std::invalid_argument.
 */
#include "store/row_counts.h"

#include <gtest/gtest.h>

#include "store/salon_db.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TTempAppFolder;

// Each payout row built below has stylist_id 1, so this stylist row must be inserted before any
// payout.
void AddPayoutStylist(TSalonSpaDB& store) {
  store.Connection().exec(
      "INSERT INTO stylists (id, stylist_name, created_at) VALUES (1, 'A', '2025-01-01');");
}

// Builds one VALUES tuple whose id also sets the voucher number, so PayoutRow(2) gives voucher
// COM-2.
std::string PayoutRow(int id) {
  return "(" + std::to_string(id) + ", 'COM-" + std::to_string(id) +
         "', '2025-01-01', 1, 'A', 10, '2025-01-01')";
}

// Takes the verb so that one helper can do both plain INSERT and INSERT OR REPLACE; rows may hold
// several comma-joined tuples.
void InsertPayouts(SQLite::Database& db, const std::string& verb, const std::string& rows) {
  db.exec(verb + " INTO commission_payouts (id, voucher_no, payout_date, stylist_id, "
                 "stylist_name, amount_kes, created_at) VALUES " + rows + ";");
}

// The kept count must always equal a real COUNT(*), whoever changed the table and how.
TEST(CountNumberedRowsTest, FollowsEveryKindOfChange) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  // A second connection to the same file makes changes that store's own connection does not
  // perform itself.
  TSalonSpaDB other(folder.DatabasePath());
  AddPayoutStylist(store);
  SQLite::Database& db = store.Connection();

  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The table holds rows 1 and 2, then 1, 2 and 3; replacing row 2 keeps three rows; the delete
  // leaves 2 and 3; the last step empties the table.
  const Step steps[] = {
      {"nothing yet", [] {}},
      {"insert here", [&] { InsertPayouts(db, "INSERT", PayoutRow(1) + "," + PayoutRow(2)); }},
      {"insert by another connection",
       [&] { InsertPayouts(other.Connection(), "INSERT", PayoutRow(3)); }},
      {"replace an existing row", [&] { InsertPayouts(db, "INSERT OR REPLACE", PayoutRow(2)); }},
      {"delete here", [&] { db.exec("DELETE FROM commission_payouts WHERE id = 1;"); }},
      {"rolled back insert",
       [&] {
         // Counting inside the transaction, before the insert, touches the kept count within work
         // that this step, named as a rollback, leaves uncommitted when tx goes out of scope.
         TWriteTransaction tx(store);
         CountNumberedRows(store, "commission_payouts");
         InsertPayouts(db, "INSERT", PayoutRow(9));
       }},
      {"delete by another connection",
       [&] { other.Connection().exec("DELETE FROM commission_payouts;"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    EXPECT_EQ(CountNumberedRows(store, "commission_payouts"),
              store.QueryInt("SELECT COUNT(*) FROM commission_payouts;"));
  }
  // stylists is a real table, so the throw comes from the function rejecting it, not from a
  // missing table.
  EXPECT_THROW(CountNumberedRows(store, "stylists"), std::invalid_argument);
}

}  // namespace
}  // namespace tavora
