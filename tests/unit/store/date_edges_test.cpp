// Sales, numbers and today's figures on both sides of midnight on New Year's Eve, with the
// clock pinned.
#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/json_read.h"
#include "documents/reports.h"
#include "store/bookings.h"
#include "store/checkout.h"
#include "store/kpis.h"
#include "store/payouts.h"
#include "store/report_data.h"
#include "suite/access/audit.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddService;
using testing::AddStylist;
using testing::TTempAppFolder;

// Members are initialized in declaration order, so the clock is pinned to the last second of 2026
// before the store opens.
class DateEdgesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stylist = AddStylist(store, "Amina Wanjiru", 50);
    haircut = AddService(store, "SRV-CUT", "Haircut", "Barbering", 800);
  }

  // Sells one 800 KES haircut in cash; a refusal is reported through EXPECT, but the record is
  // still returned.
  TSalonSaleRecord SellHaircut() {
    TSaleRequest request;
    request.stylist_id = stylist;
    request.services = {{haircut, 1, "", 0}};
    request.payment_method = "Cash";
    auto sale = RecordSale(store, request);
    EXPECT_TRUE(sale.ok) << sale.error;
    return sale.record;
  }

  TPinnedClock clock{"2026-12-31 23:59:59"};
  TTempAppFolder folder;
  TSalonSpaDB store{folder.DatabasePath()};
  int stylist = 0, haircut = 0;
};

TEST_F(DateEdgesTest, LastSecondOfTheYearBelongsToThatYearAndDay) {
  const TSalonSaleRecord sale = SellHaircut();
  // The first sale of the year is numbered 0001 under 2026, and its day and timestamp stay in
  // 2026.
  EXPECT_EQ(sale.receipt_no, "SLN-2026-0001");
  EXPECT_EQ(sale.sale_date, "2026-12-31");
  EXPECT_EQ(sale.created_at, "2026-12-31 23:59:59");
  EXPECT_EQ(LoadKpis(store).today_revenue_kes, 800);
}

TEST_F(DateEdgesTest, AtMidnightTodaysTakingsStartAgainAndTotalsStay) {
  SellHaircut();
  // One second later it is a new day and a new year.
  clock.Set("2027-01-01 00:00:00");
  const TSalonKpis k = LoadKpis(store);
  // Today's takings reset to zero while the all-time total and the sale count keep the 2026 sale.
  EXPECT_EQ(k.today_revenue_kes, 0);
  EXPECT_EQ(k.total_revenue_kes, 800);
  EXPECT_EQ(k.sales_count, 1);
}

TEST_F(DateEdgesTest, DocumentNumbersTakeTheNewYearAndKeepCounting) {
  SellHaircut();
  TBookingInput booking;
  booking.client_name = "Zawadi";
  ASSERT_TRUE(CreateBooking(store, booking).ok);
  clock.Set("2027-01-01 00:00:00");

  const TSalonSaleRecord sale = SellHaircut();
  EXPECT_EQ(sale.receipt_no, "SLN-2027-0002");  // the sequence counts all rows, every year
  EXPECT_EQ(sale.sale_date, "2027-01-01");
  const auto second = CreateBooking(store, booking);
  ASSERT_TRUE(second.ok);
  // The 2026 booking counts too, so this booking is 0002; its date and 00:00 time come from the
  // pinned clock.
  EXPECT_EQ(second.record.booking_no, "BKG-2027-0002");
  EXPECT_EQ(second.record.booking_date, "2027-01-01");
  EXPECT_EQ(second.record.booking_time, "00:00");
  const auto payout = RecordPayout(store, {stylist, 100, "", "", ""});
  ASSERT_TRUE(payout.ok) << payout.error;
  // The first payout ever starts its own sequence at 0001.
  EXPECT_EQ(payout.record.voucher_no, "COM-2027-0001");
  EXPECT_EQ(payout.record.payout_date, "2027-01-01");
}

TEST_F(DateEdgesTest, ReportsAndTheAuditLogUseTheSameClock) {
  clock.Set("2027-01-01 00:00:05");
  const std::string html = documents::ReportHtml(LoadReportData(store, "daily_closing"));
  // The report's Prepared date follows the pinned clock.
  EXPECT_NE(html.find("<div class=\"jr-sub\">Prepared: 2027-01-01</div>"), std::string::npos);
  Json config = Json::object();
  AddAudit(config, "Amina", "Signed in");
  // The audit timestamp uses the same pinned clock, to the second.
  EXPECT_EQ(config["auditLog"][0]["ts"], "2027-01-01 00:00:05");
}

}  // namespace
}  // namespace tavora
