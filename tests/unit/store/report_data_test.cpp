// What each report reads for its period: the stylists' period figures beside their balance now,
// lists that follow the period, and the comparison with the period before.
#include "store/report_data.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "store/payouts.h"
#include "support/correction_rows.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddLedgerEntry;
using testing::AddPriceChange;
using testing::AddService;
using testing::AddStylist;
using testing::TTempAppFolder;

class ReportDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    amina = AddStylist(store, "Amina", 50);
    otieno = AddStylist(store, "Otieno", 40);
    haircut = AddService(store, "SRV-CUT", "Haircut", "Barbering", 800);
    braids = AddService(store, "SRV-BRD", "Braids", "Braiding", 2000);
  }

  // Pins the clock first so the sale is stamped with the given time, then returns its receipt
  // number for later matching.
  std::string SellAt(const std::string& timestamp, int stylist, int service,
                     const std::string& client) {
    clock.Set(timestamp);
    TSaleRequest request;
    request.client_name = client;
    request.stylist_id = stylist;
    request.services = {{service, 1, "", 0}};
    request.payment_method = "Cash";
    auto sale = RecordSale(store, request);
    EXPECT_TRUE(sale.ok) << sale.error;
    return sale.record.receipt_no;
  }

  // Pins the clock first so the payout is dated at the given time.
  void PayAt(const std::string& timestamp, int stylist, double amount) {
    clock.Set(timestamp);
    auto paid = RecordPayout(store, {stylist, amount, "", "", ""});
    EXPECT_TRUE(paid.ok) << paid.error;
  }

  // Every test reads the whole of March 2027; ChosenPeriod's result is dereferenced without a
  // check.
  TReportData March(const char* kind) {
    return LoadReportData(store, kind, *ChosenPeriod("2027-03-01", "2027-03-31"));
  }

  // Members are built in the order declared, so folder exists before store opens
  // folder.DatabasePath().
  TPinnedClock clock{"2027-02-01 09:00:00"};
  TTempAppFolder folder;
  TSalonSpaDB store{folder.DatabasePath()};
  int amina = 0, otieno = 0, haircut = 0, braids = 0;
};

TEST_F(ReportDataTest, StylistStatementTakesThePeriodsSharesTipsReversalsAndPayouts) {
  SellAt("2027-02-20 10:00:00", amina, haircut, "Zawadi");  // commission 400, before March
  // This February tip falls outside March and must not show up in tips_kes.
  AddLedgerEntry(store, amina, "2027-02-20", "tip", 50, "SLN-2027-0001");
  PayAt("2027-02-21 10:00:00", amina, 100);
  SellAt("2027-03-04 10:00:00", amina, braids, "Baraka");  // commission 1,000
  AddLedgerEntry(store, amina, "2027-03-06", "share", 150, "SLN-2027-0003");
  AddLedgerEntry(store, amina, "2027-03-06", "tip", 200, "SLN-2027-0003");
  AddLedgerEntry(store, amina, "2027-03-10", "reversal", -100, "CRN-2027-0001");
  PayAt("2027-03-12 10:00:00", amina, 300);
  // This April share is outside the period but still counts toward the balance due.
  AddLedgerEntry(store, amina, "2027-04-02", "share", 70, "SLN-2027-0009");
  clock.Set("2027-04-03 09:00:00");

  const TReportData d = March("stylist_statement");
  ASSERT_EQ(d.statement.size(), 2u);
  const TStylistPeriodRow& a = d.statement[0];
  EXPECT_EQ(a.stylist.stylist_name, "Amina");
  EXPECT_EQ(a.stylist.sales_count, 1);
  EXPECT_EQ(a.stylist.service_revenue_kes, 2000);
  EXPECT_EQ(a.shares_kes, 150);
  EXPECT_EQ(a.stylist.earned_commission_kes, 1050);  // 1,000 + 150 share - 100 reversal
  EXPECT_EQ(a.tips_kes, 200);
  EXPECT_EQ(a.stylist.paid_commission_kes, 300);
  // Earned all time 400 + 1,000 + 150 - 100 + 70, paid 100 + 300.
  EXPECT_EQ(a.stylist.balance_due_kes, 1120);
  // Otieno has no activity at all, yet he still gets a row in the statement, with zeros.
  const TStylistPeriodRow& o = d.statement[1];
  EXPECT_EQ(o.stylist.stylist_name, "Otieno");
  EXPECT_EQ(o.stylist.earned_commission_kes, 0);
  EXPECT_EQ(o.stylist.balance_due_kes, 0);
  EXPECT_EQ(d.earned_commission_kes, 1050);
  // The KPI is the balance due now: Amina's 1,120 plus Otieno's 0, not the period's 1,050.
  EXPECT_EQ(d.kpis.commission_due_kes, 1120);
}

TEST_F(ReportDataTest, CommissionsRankThePeriodsEarnings) {
  SellAt("2027-02-20 10:00:00", amina, braids, "Zawadi");   // Amina leads in February
  SellAt("2027-03-04 10:00:00", otieno, haircut, "Baraka");  // Otieno alone in March
  const TReportData d = March("commissions");
  ASSERT_EQ(d.stylists.size(), 2u);
  // Ordered by March earnings, 40% of 800 = 320 for Otieno; Amina's larger February sale puts her
  // only in balance_due.
  EXPECT_EQ(d.stylists[0].stylist_name, "Otieno");
  EXPECT_EQ(d.stylists[0].earned_commission_kes, 320);
  EXPECT_EQ(d.stylists[1].stylist_name, "Amina");
  EXPECT_EQ(d.stylists[1].earned_commission_kes, 0);
  // The balance is 50% of February's 2,000 braids sale, still unpaid.
  EXPECT_EQ(d.stylists[1].balance_due_kes, 1000);
}

TEST_F(ReportDataTest, ListsFollowThePeriod) {
  // These three sales sit one second before, exactly at, and exactly after the period's edges;
  // only the 00:00:00 sale on March 1 is inside it.
  SellAt("2027-02-28 23:59:59", amina, braids, "Zawadi");
  const std::string march_receipt = SellAt("2027-03-01 00:00:00", otieno, haircut, "Baraka");
  SellAt("2027-04-01 00:00:00", otieno, braids, "Wanjiku");
  TPriceChangeRecord february_discount{0, 1, "SLN-2027-0001", "2027-02-28",
                                       "2027-02-28 23:59:59", "Joy", -1, "", 2000, 1800, "Loyal"};
  AddPriceChange(store, february_discount);
  TPriceChangeRecord march_price{0, 2, march_receipt, "2027-03-01", "2027-03-01 00:00:00",
                                 "Joy", 0, "Haircut", 900, 800, "Regular client"};
  AddPriceChange(store, march_price);

  const TReportData services = March("services");
  ASSERT_EQ(services.services.size(), 1u);
  EXPECT_EQ(services.services[0].service_name, "Haircut");
  EXPECT_EQ(services.services[0].revenue_kes, 800);
  const TReportData clients = March("clients");
  ASSERT_EQ(clients.clients.size(), 1u);
  EXPECT_EQ(clients.clients[0].client_name, "Baraka");
  const TReportData closing = March("daily_closing");
  ASSERT_EQ(closing.recent_sales.size(), 1u);
  EXPECT_EQ(closing.recent_sales[0].receipt_no, march_receipt);
  ASSERT_EQ(closing.price_changes.size(), 1u);
  EXPECT_EQ(closing.price_changes[0].reason, "Regular client");
  EXPECT_EQ(March("period_summary").price_changes.size(), 1u);
  // The same period yields price changes for daily_closing and period_summary but none for
  // commissions.
  EXPECT_TRUE(March("commissions").price_changes.empty());
}

TEST_F(ReportDataTest, OnlyPeriodReportsAreComparedWithThePeriodBefore) {
  SellAt("2027-03-30 10:00:00", amina, haircut, "Zawadi");
  clock.Set("2027-03-31 18:00:00");
  // With no period given, the report covers the pinned clock's day, and no comparison is made.
  const TReportData today = LoadReportData(store, "daily_closing");
  EXPECT_EQ(today.period.from, "2027-03-31");
  EXPECT_FALSE(today.previous_net_kes.has_value());
  const TReportData chosen_day =
      LoadReportData(store, "daily_closing", *ChosenPeriod("2027-03-31", "2027-03-31"));
  // The chosen day March 31 is compared with March 30, whose one haircut nets 800.
  EXPECT_EQ(chosen_day.previous_net_kes, 800);
  const TDatePeriod week{"2027-03-25", "2027-03-31", false};  // longer than a day, not chosen
  // Here the comparison is present but 0, since March 18 to 24 has no sales.
  EXPECT_EQ(LoadReportData(store, "daily_closing", week).previous_net_kes, 0);
}

}  // namespace
}  // namespace tavora
