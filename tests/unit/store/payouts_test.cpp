/*
 * Tests how commission payouts are refused or recorded. Each refusal must return its exact message
 * and leave every table unchanged. A payout that clears the balance must store trimmed text, the
 * next voucher number and a snapshot of earnings, earlier payments and the balance left at that
 * moment. LoadPayout is then looked up by voucher in any letter case, by id, and with keys that
 * match nothing.
 */
#include "store/payouts.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/clock.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddService;
using testing::AddStylist;
using testing::DumpTables;
using testing::MustSell;
using testing::TTempAppFolder;

std::string Voucher(int n) {
  char buf[32];
  // Vouchers follow COM-<year>-NNNN, padded to four digits.
  std::snprintf(buf, sizeof buf, "COM-%s-%.4d", CurrentYear().c_str(), n);
  return buf;
}

// Amina has earned 1,200.00 (sales of 3,000 at 40 %) and been paid 500.00; Baraka has no sales.
class PayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    amina = AddStylist(store, "Amina", 40);
    baraka = AddStylist(store, "Baraka", 50);
    TSaleRequest sale;
    sale.stylist_id = amina;
    // Two braids at 1,500 make 3,000 of sales, and the 40 % rate gives the 1,200 earned.
    sale.services = {{AddService(store, "SRV-BRD", "Box Braids", "Braiding", 1500), 2, "", 0}};
    MustSell(store, sale);
    // This payout takes voucher 1, so the payout made in the tests is voucher 2.
    auto first = RecordPayout(store, {amina, 500, "", "", ""});
    ASSERT_TRUE(first.ok) << first.error;
  }

  TTempAppFolder folder;
  TSalonSpaDB store{folder.DatabasePath()};
  int amina = 0, baraka = 0;
};

TEST_F(PayoutTest, RefusalsInOrderChangeNothing) {
  struct Case {
    TPayoutInput input;
    const char* message;
  };
  // 0.004 rounds to 0.00 and is refused like zero, as are 1e13 and infinity; 700.01 is one cent
  // over 1,200 − 500 = 700.
  const Case cases[] = {
      {{0, 100, "", "", ""}, "Please select a valid stylist or barber to pay."},
      {{99, 100, "", "", ""}, "Please select a valid stylist or barber to pay."},
      {{amina, 0.004, "", "", ""}, "Payout amount must be greater than KES 0.00."},
      {{amina, -5, "", "", ""}, "Payout amount must be greater than KES 0.00."},
      {{amina, 1e13, "", "", ""}, "Payout amount must be greater than KES 0.00."},
      {{amina, std::numeric_limits<double>::infinity(), "", "", ""},
       "Payout amount must be greater than KES 0.00."},
      {{amina, 700.01, "", "", ""},
       "COMMISSION SHIELD: Payout (KES 700.01) exceeds Amina's balance due (KES 700.00)."},
      {{baraka, 1, "", "", ""},
       "COMMISSION SHIELD: Payout (KES 1.00) exceeds Baraka's balance due (KES 0.00)."},
  };
  const std::string before = DumpTables(store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto result = RecordPayout(store, c.input);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.message);
    // The whole dump is compared after every refusal, so no refusal may write even part of a row.
    EXPECT_EQ(DumpTables(store), before);
  }
}

TEST_F(PayoutTest, PaysTheWholeBalanceAndFreezesTheSnapshot) {
  // 700.004 rounds to exactly the 700.00 still due, so it passes; the three text fields are stored
  // trimmed.
  auto paid = RecordPayout(store, {amina, 700.004, "  M-Pesa ", " QX1 ", " June "});
  ASSERT_TRUE(paid.ok) << paid.error;
  const TCommissionPayoutRecord& p = paid.record;
  EXPECT_EQ(p.voucher_no, Voucher(2));
  EXPECT_EQ(p.payout_date, TodayDate());
  EXPECT_EQ(p.stylist_id, amina);
  EXPECT_EQ(p.stylist_name, "Amina");
  EXPECT_DOUBLE_EQ(p.amount_kes, 700);
  EXPECT_EQ(p.payment_method, "M-Pesa");
  EXPECT_EQ(p.payment_ref, "QX1");
  EXPECT_EQ(p.notes, "June");
  // The snapshot freezes 1,200 earned, 500 paid before and 0 left at the time of this payout.
  EXPECT_DOUBLE_EQ(p.earned_snapshot_kes, 1200);
  EXPECT_DOUBLE_EQ(p.paid_before_kes, 500);
  EXPECT_DOUBLE_EQ(p.balance_after_kes, 0);

  // The voucher number matches in any letter case, and the first payout's snapshot (1,200 earned,
  // 0 before, 700 left) is not changed by the later payout.
  auto first = LoadPayout(store, "com" + Voucher(1).substr(3));
  ASSERT_TRUE(first);
  // The first payout was recorded with an empty method and is stored as Cash.
  EXPECT_EQ(first->payment_method, "Cash");
  EXPECT_DOUBLE_EQ(first->earned_snapshot_kes, 1200);
  EXPECT_DOUBLE_EQ(first->paid_before_kes, 0);
  EXPECT_DOUBLE_EQ(first->balance_after_kes, 700);
  // A key of digits finds the payout by its id.
  EXPECT_EQ(LoadPayout(store, std::to_string(p.id))->voucher_no, Voucher(2));
  EXPECT_FALSE(LoadPayout(store, ""));
  EXPECT_FALSE(LoadPayout(store, "COM-1999-0001"));
}

}  // namespace
}  // namespace tavora
