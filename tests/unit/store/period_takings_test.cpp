// A period's takings: a sale counts on its own day (its sale_date), a refund on the day it was
// given, and the sale's day keeps its gross.
#include "store/period_takings.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "store/period_clients.h"
#include "support/correction_rows.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddCreditNote;
using testing::AddService;
using testing::AddStylist;
using testing::TTempAppFolder;

// SellAt pins the clock before each sale, so RecordSale dates the sale from the given timestamp;
// the 50 % rate makes commission half the gross in every case.
class PeriodTakingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stylist = AddStylist(store, "Amina Wanjiru", 50);
    haircut = AddService(store, "SRV-CUT", "Haircut", "Barbering", 800);
  }

  // A cash sale of `cuts` haircuts made at the clock's time; returns its id.
  int SellAt(const std::string& timestamp, int cuts, const std::string& client) {
    clock.Set(timestamp);
    TSaleRequest request;
    request.client_name = client;
    request.stylist_id = stylist;
    // Each haircut is 800, so a sale of n haircuts grosses n × 800.
    request.services = {{haircut, static_cast<double>(cuts), "", 0}};
    request.payment_method = "Cash";
    auto sale = RecordSale(store, request);
    EXPECT_TRUE(sale.ok) << sale.error;
    return sale.record.id;
  }

  TPeriodTakings Takings(const char* from, const char* to,
                         TTakingsDetail detail = TTakingsDetail::kChannels) {
    // ChosenPeriod returns an optional; these tests pass only valid dates, so it is dereferenced
    // directly.
    return LoadPeriodTakings(store, *ChosenPeriod(from, to), detail);
  }

  // Members are built in declaration order, so the clock is pinned before the store opens.
  TPinnedClock clock{"2026-12-01 09:00:00"};
  TTempAppFolder folder;
  TSalonSpaDB store{folder.DatabasePath()};
  int stylist = 0, haircut = 0;
};

TEST_F(PeriodTakingsTest, SalesCountOnTheirOwnDayAcrossMidnightAndNewYear) {
  // One second before midnight and midnight itself: 800 falls on 31 December and 1,600 on 1
  // January, in different years.
  SellAt("2026-12-31 23:59:59", 1, "Zawadi");
  SellAt("2027-01-01 00:00:00", 2, "Baraka");
  struct Case {
    const char* from;
    const char* to;
    int sales;
    double gross;
    int clients;
  } cases[] = {
      {"2026-12-31", "2026-12-31", 1, 800, 1},  {"2027-01-01", "2027-01-01", 1, 1600, 1},
      {"2026-12-25", "2027-01-07", 2, 2400, 2}, {"2026-12-30", "2026-12-30", 0, 0, 0},
      {"2027-01-02", "2027-12-31", 0, 0, 0},
  };
  // Every level of detail must agree on the count, gross, commission and net; only kChannels fills
  // the cash figure and only kStylists fills the per-stylist figures, which stay 0 at the other
  // levels.
  const TTakingsDetail details[] = {TTakingsDetail::kTotals, TTakingsDetail::kChannels,
                                     TTakingsDetail::kStylists};
  for (const Case& c : cases) {
    EXPECT_EQ(CountPeriodClients(store, *ChosenPeriod(c.from, c.to)), c.clients);
    for (TTakingsDetail detail : details) {
      SCOPED_TRACE(std::string(c.from) + " .. " + c.to + " detail " +
                   std::to_string(static_cast<int>(detail)));
      TPeriodTakings t = Takings(c.from, c.to, detail);
      EXPECT_EQ(t.sales_count, c.sales);
      EXPECT_EQ(t.gross_kes, c.gross);
      EXPECT_EQ(t.sales_commission_kes, c.gross / 2);
      EXPECT_EQ(t.net_kes, c.gross);
      EXPECT_EQ(t.cash_kes, detail == TTakingsDetail::kChannels ? c.gross : 0);
      EXPECT_EQ(t.stylist_sales[stylist].sales_count,
                detail == TTakingsDetail::kStylists ? c.sales : 0);
      EXPECT_EQ(t.stylist_sales[stylist].service_revenue_kes,
                detail == TTakingsDetail::kStylists ? c.gross : 0);
    }
  }
  const TPeriodTakings over_new_year = Takings("2026-12-30", "2027-01-02");
  // 30 December to 2 January inclusive gives four day rows, including the days with no sales.
  ASSERT_EQ(over_new_year.days.size(), 4u);
  EXPECT_EQ(over_new_year.days[0].date, "2026-12-30");
  EXPECT_EQ(over_new_year.days[0].sales_count, 0);
  EXPECT_EQ(over_new_year.days[1].gross_kes, 800);
  EXPECT_EQ(over_new_year.days[2].date, "2027-01-01");
  EXPECT_EQ(over_new_year.days[2].gross_kes, 1600);
  EXPECT_EQ(over_new_year.days[3].net_kes, 0);
}

TEST_F(PeriodTakingsTest, RefundCountsOnItsOwnDayAndTheSaleKeepsItsGross) {
  const int february_sale = SellAt("2027-02-20 15:00:00", 1, "Zawadi");
  SellAt("2027-03-04 10:00:00", 2, "Baraka");
  // A 300 credit note on 5 March refunds the February sale.
  AddCreditNote(store, february_sale, "2027-03-05", 300);

  const TPeriodTakings march = Takings("2027-03-01", "2027-03-31");
  // March keeps the 1,600 gross of its own sale, and the refund comes off the net: 1,600 − 300 =
  // 1,300.
  EXPECT_EQ(march.gross_kes, 1600);
  EXPECT_EQ(march.refund_count, 1);
  EXPECT_EQ(march.refunds_kes, 300);
  EXPECT_EQ(march.net_kes, 1300);
  // days[4] is 5 March; no sale was made that day, so its net is the refund alone, −300.
  EXPECT_EQ(march.days[4].refunds_kes, 300);
  EXPECT_EQ(march.days[4].net_kes, -300);

  const TPeriodTakings february = Takings("2027-02-01", "2027-02-28");
  // February keeps all 800 of the sale that was later refunded.
  EXPECT_EQ(february.gross_kes, 800);
  EXPECT_EQ(february.refunds_kes, 0);
  EXPECT_EQ(february.net_kes, 800);
  EXPECT_EQ(LoadNetTakings(store, *ChosenPeriod("2027-02-01", "2027-02-28")), 800);
  EXPECT_EQ(LoadNetTakings(store, *ChosenPeriod("2027-03-01", "2027-03-31")), 1300);
  // A period holding only the refund day has negative net takings.
  EXPECT_EQ(LoadNetTakings(store, *ChosenPeriod("2027-03-05", "2027-03-05")), -300);
}

// One very large sale and a year of cent sales spread over many days and stylists: added one
// group after another without carrying the rounding, the cents would drift by a dime.
TEST_F(PeriodTakingsTest, SumsAreExactToTheCent) {
  // Rows go straight into sales, without RecordSale, so that 10,951 of them can be added in one
  // go.
  SQLite::Statement insert(store.Connection(),
                           "INSERT INTO sales (receipt_no, sale_date, client_name, stylist_id, "
                           "stylist_name, total_amount_kes, payment_method, created_at) VALUES "
                           "(?, ?, '', ?, '', ?, 'Card', '');");
  auto add = [&insert](int n, const std::string& date, int stylist_id, double amount) {
    insert.reset();
    insert.bind(1, "R-" + std::to_string(n));
    insert.bind(2, date);
    insert.bind(3, stylist_id);
    insert.bind(4, amount);
    insert.exec();
  };
  // A single transaction makes the ten thousand inserts one commit.
  store.Connection().exec("BEGIN;");
  add(0, "2026-01-01", 0, 1e12);
  // Thirty cent sales a day for 365 days, spread over stylists 1 to 30: 10,950 × 0.01 = 109.50.
  for (int i = 0; i < 365 * 30; ++i) add(i + 1, DateDaysAfter("2026-01-01", i / 30), 1 + i % 30, 0.01);
  store.Connection().exec("COMMIT;");
  const TPeriodTakings year = Takings("2026-01-01", "2026-12-31");
  EXPECT_EQ(year.sales_count, 1 + 365 * 30);
  // 1,000,000,000,000 + 109.50, compared with exact equality rather than a tolerance.
  EXPECT_EQ(year.gross_kes, 1000000000109.5);
  // The last day, index 364, holds thirty cent sales: 0.30.
  EXPECT_EQ(year.days[364].gross_kes, 0.3);
  EXPECT_EQ(LoadNetTakings(store, *ChosenPeriod("2026-01-01", "2026-12-31")), 1000000000109.5);
}

}  // namespace
}  // namespace tavora
