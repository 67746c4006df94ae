/*
 * Checks stylist saving and loading against a real database created in a temporary folder. The
 * fixture saves through SaveStylist and writes sales and payout rows straight into their tables
 * with SQL. Each test then compares LoadStylist's record, or the whole stylists table rendered by
 * TableRows, with fixed expectations. The commission tests rely on the direct inserts and
 * LoadStylist sharing one database, so the figures it reports are sums over those rows.
 */
#include "store/stylists.h"

#include <gtest/gtest.h>

#include "support/table_rows.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TableRows;
using testing::TTempAppFolder;

// Each test gets its own folder and database; folder_ is declared before db_ because db_ is built
// from its path, and members are constructed in declaration order.
class StylistsTest : public ::testing::Test {
 protected:
  // Saves through the code under test and returns record as the stylist id. A failed save is
  // reported with its error text, but the record is still returned, so a caller's later checks
  // also run.
  int Save(TStylistInput in) {
    const auto saved = SaveStylist(db_, in);
    EXPECT_TRUE(saved.ok) << saved.error;
    return saved.record;
  }
  // Writes a sale row directly, bypassing the sale code, so earned commission can be set to exact
  // awkward values; the service and total amounts both take service_amount.
  void AddSale(int stylist_id, double service_amount, double commission) {
    SQLite::Statement insert(
        db_.Connection(),
        "INSERT INTO sales (receipt_no, sale_date, client_name, stylist_id, stylist_name, "
        "service_amount_kes, total_amount_kes, commission_kes, payment_method, created_at) "
        "VALUES (:no, '2025-01-01', 'C', :st, 'S', :sa, :sa, :cm, 'Cash', '2025-01-01 10:00:00');");
    // documents_ is shared with AddPayout, so every receipt and voucher number in a test is
    // distinct, e.g. SLN-1, SLN-2, COM-3.
    insert.bind(":no", "SLN-" + std::to_string(++documents_));
    insert.bind(":st", stylist_id);
    insert.bind(":sa", service_amount);
    insert.bind(":cm", commission);
    insert.exec();
  }
  // Writes a payout row directly, so paid commission can be made larger than what was earned.
  void AddPayout(int stylist_id, double amount) {
    SQLite::Statement insert(
        db_.Connection(),
        "INSERT INTO commission_payouts (voucher_no, payout_date, stylist_id, stylist_name, "
        "amount_kes, created_at) VALUES (:no, '2025-01-02', :st, 'S', :am, '2025-01-02 10:00:00');");
    insert.bind(":no", "COM-" + std::to_string(++documents_));
    insert.bind(":st", stylist_id);
    insert.bind(":am", amount);
    insert.exec();
  }

  TTempAppFolder folder_;
  TSalonSpaDB db_{folder_.DatabasePath()};
  int documents_ = 0;
};

// The second case pairs a blank name with an out-of-range percentage and expects the name message,
// so the name check must run before the percentage check. Whitespace alone also counts as a blank
// name.
TEST_F(StylistsTest, RefusalsInOrderWriteNothing) {
  struct Case {
    const char* name;
    double pct;
    const char* error;
  } cases[] = {
      {" \n", 40, "Please enter the stylist or barber full name."},
      {"", 150, "Please enter the stylist or barber full name."},
      {"Amina", 100.5, "Commission percentage must be between 0% and 100%."},
      {"Amina", -0.01, "Commission percentage must be between 0% and 100%."},
  };
  // An existing row, so every refusal is tried both as a create (id 0) and as an update of that
  // row.
  const int existing = Save({0, "Otieno", "", "", "", 40});
  // The whole table as text, so any write at all by a refused save, even to an unrelated column,
  // shows up as a difference.
  const std::string before = TableRows(db_, "stylists");
  for (const Case& c : cases) {
    for (int id : {0, existing}) {
      SCOPED_TRACE(std::string(c.error) + " id " + std::to_string(id));
      const auto saved = SaveStylist(db_, {id, c.name, "0712345678", "", "", c.pct});
      EXPECT_FALSE(saved.ok);
      EXPECT_EQ(saved.error, c.error);
      EXPECT_EQ(TableRows(db_, "stylists"), before);
    }
  }
}

// The name is trimmed, the spaced local phone becomes +254712345678, a blank specialty and chair
// take their defaults, and 33.335 is stored as 33.34, two decimal places. created_at is expected
// to be 19 characters long. The next create gets the next id.
TEST_F(StylistsTest, CreateAppliesDefaultsAndNormalisesThePhone) {
  const int id = Save({0, "  Amina Wanjiru ", " 0712 345 678 ", " ", "", 33.335});
  const auto st = LoadStylist(db_, id);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->stylist_name, "Amina Wanjiru");
  EXPECT_EQ(st->phone, "+254712345678");
  EXPECT_EQ(st->specialty, "Hair & Grooming");
  EXPECT_EQ(st->chair_no, "Chair 1");
  EXPECT_DOUBLE_EQ(st->commission_pct, 33.34);
  EXPECT_TRUE(st->active);
  EXPECT_EQ(st->created_at.size(), 19u);
  EXPECT_EQ(Save({0, "Baraka", "", "Fades", "Chair 3", 100}), id + 1);
}

TEST_F(StylistsTest, UpdateKeepsIdAndMissingIdStillCountsAsSaved) {
  const int id = Save({0, "Amina", "", "", "", 40});
  // An update returns the id it was given; a phone already starting with 254 only gains the plus
  // sign.
  EXPECT_EQ(Save({id, "Amina W.", "254700111222", "Braids", "Chair 4", 45}), id);
  const auto st = LoadStylist(db_, id);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->stylist_name, "Amina W.");
  EXPECT_EQ(st->phone, "+254700111222");
  EXPECT_EQ(st->specialty, "Braids");
  EXPECT_EQ(st->chair_no, "Chair 4");
  EXPECT_EQ(st->commission_pct, 45);

  const std::string before = TableRows(db_, "stylists");
  // Saving an id that has no row still reports success with that id, yet adds and changes nothing.
  EXPECT_EQ(Save({id + 50, "Ghost", "", "", "", 40}), id + 50);
  EXPECT_EQ(TableRows(db_, "stylists"), before);
}

// For the first stylist, commission 400.004 + 200.003 = 600.007 is reported as 600.01, revenue
// 1500.004 as 1500, and the balance as 600.01 - 250.5 = 349.51. The second earned 120 but was paid
// 200; the balance is clamped to 0 rather than showing -80.
TEST_F(StylistsTest, LoadReportsCommissionFiguresAndNeverANegativeBalance) {
  const int amina = Save({0, "Amina", "", "", "", 40});
  const int baraka = Save({0, "Baraka", "", "", "", 40});
  AddSale(amina, 1000.004, 400.004);
  AddSale(amina, 500, 200.003);
  AddSale(baraka, 300, 120);
  AddPayout(amina, 250.5);
  AddPayout(baraka, 200);

  const auto a = LoadStylist(db_, amina);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->sales_count, 2);
  EXPECT_DOUBLE_EQ(a->service_revenue_kes, 1500);
  EXPECT_DOUBLE_EQ(a->earned_commission_kes, 600.01);
  EXPECT_DOUBLE_EQ(a->paid_commission_kes, 250.5);
  EXPECT_DOUBLE_EQ(a->balance_due_kes, 349.51);

  const auto b = LoadStylist(db_, baraka);
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->paid_commission_kes, 200);
  EXPECT_EQ(b->balance_due_kes, 0);

  const int fresh = Save({0, "Chebet", "", "", "", 40});
  const auto c = LoadStylist(db_, fresh);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->sales_count, 0);
  EXPECT_EQ(c->earned_commission_kes, 0);
}

// Ids of zero, below zero, or with no row all load as empty.
TEST_F(StylistsTest, LoadOfMissingOrNonPositiveIdFindsNothing) {
  Save({0, "Amina", "", "", "", 40});
  for (int id : {0, -1, 2}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(LoadStylist(db_, id));
  }
}

}  // namespace
}  // namespace tavora
