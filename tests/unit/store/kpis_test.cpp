/*
 * Checks LoadKpis, which gathers the dashboard figures from sales, bookings, payouts, stylists,
 * services and products. One small shop mixes cash, card and M-Pesa sales, a custom-priced
 * walk-in, a sale tied to a booking, cancelled and future bookings and a sale from 2020 inserted
 * directly. Each expected figure can be traced back to those rows. Further tests cover an empty
 * database and payouts larger than the commission earned.
 */
#include "store/kpis.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "store/bookings.h"
#include "store/payouts.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddBooking;
using testing::AddProduct;
using testing::AddService;
using testing::AddStylist;
using testing::MustSell;
using testing::TTempAppFolder;

// A service line with catalogue id 0 is a custom "Trim" at the given price; no payment method is
// set, and the walk-in below treats that as cash.
TSaleRequest Custom(const std::string& client, const std::string& phone, double price) {
  TSaleRequest r;
  r.client_name = client;
  r.client_phone = phone;
  r.services = {{0, 1, "Trim", price}};
  return r;
}

TEST(LoadKpisTest, EmptyDatabaseGivesZeros) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  const TSalonKpis k = LoadKpis(store);
  // Summing the counts and money figures checks that every one of them is zero at once.
  EXPECT_EQ(k.sales_count + k.clients_count + k.stylist_count + k.product_count +
                k.bookings_today_count + k.upcoming_bookings_count,
            0);
  EXPECT_EQ(k.total_revenue_kes + k.cash_total_kes + k.commission_due_kes +
                k.stock_retail_val_kes,
            0);
}

TEST(LoadKpisTest, EveryFigureOnASmallShop) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  const std::string today = TodayDate();
  const int amina = AddStylist(store, "Amina", 40);
  AddStylist(store, "Baraka", 50);
  const int braids = AddService(store, "SRV-BRD", "Box Braids", "Braiding", 1000);
  // The last figure is the reorder level; 5 oils in stock, 2 of which are sold below.
  const int oil = AddProduct(store, "RTL-OIL", "Argan Oil", 300, 5, 5);
  AddProduct(store, "RTL-GEL", "Edge Gel", 200, 10, 2);
  AddProduct(store, "RTL-CMB", "Comb", 50, 5, 5);  // at its reorder level: low

  const int seated = AddBooking(store, "Wanjiku", "0711000001", today);
  AddBooking(store, "Otieno", "", today);  // same client as the card sale below, by name
  const int cancelled = AddBooking(store, "Achieng", "0722000002", today);
  ASSERT_TRUE(SetBookingStatus(store, cancelled, "cancel").ok);
  const int later = AddBooking(store, "Achieng", "0722000003", "2030-01-01");  // other phone
  ASSERT_TRUE(SetBookingStatus(store, later, "seated").ok);

  // Tied to Wanjiku's booking, so this sale completes it.
  TSaleRequest cash = Custom("Wanjiku", "0711000001", 850);
  cash.stylist_id = amina;
  cash.booking_id = seated;
  cash.cash_amount = 1000;  // change 150: 850 kept
  MustSell(store, cash);
  TSaleRequest card = Custom("Otieno", "", 0);
  card.services.clear();
  card.products = {{oil, 1}};
  card.payment_method = "card";
  MustSell(store, card);
  // Padded, upper-case name and a +254 phone; in the client count this is still Wanjiku.
  TSaleRequest mpesa = Custom(" WANJIKU ", "+254 711 000 001", 0);
  mpesa.services = {{braids, 1, "", 0}};
  mpesa.products = {{oil, 1}};
  mpesa.stylist_id = amina;
  mpesa.payment_method = "M-Pesa";
  mpesa.mpesa_code = "QK7H2PLM9";
  MustSell(store, mpesa);
  MustSell(store, Custom("", "", 200));  // walk-in, cash
  store.Connection().exec(  // an older walk-in sale, kept before the change was ever counted
      "INSERT INTO sales (receipt_no, sale_date, client_name, stylist_name, service_amount_kes, "
      "total_amount_kes, payment_method, cash_amount_kes, created_at) VALUES ('SLN-2020-0001', "
      "'2020-01-01', 'Walk-In Client', 'House / Walk-In', 500, 500, 'Cash', 500, "
      "'2020-01-01 10:00:00');");
  ASSERT_TRUE(RecordPayout(store, {amina, 100, "", "", ""}).ok);

  const TSalonKpis k = LoadKpis(store);
  // 850 + 300 + (1000 + 300) + 200 + 500 = 3150; leaving out the 2020 sale gives 2650 for today.
  EXPECT_DOUBLE_EQ(k.total_revenue_kes, 3150);
  EXPECT_DOUBLE_EQ(k.today_revenue_kes, 2650);
  // Services: 850 + 1000 + 200 + 500 = 2550; retail is two oils at 300, so 600.
  EXPECT_DOUBLE_EQ(k.service_revenue_kes, 2550);
  EXPECT_DOUBLE_EQ(k.retail_revenue_kes, 600);
  // Amina's 40% of her services, 850 + 1000, gives 740; products and the stylist-less walk-ins
  // earn nothing, and 740 - 100 paid leaves 640 due.
  EXPECT_DOUBLE_EQ(k.total_commission_earned_kes, 740);
  EXPECT_DOUBLE_EQ(k.total_commission_paid_kes, 100);
  EXPECT_DOUBLE_EQ(k.commission_due_kes, 640);
  // The booking the sale completed, plus Otieno's open one.
  EXPECT_EQ(k.bookings_today_count, 2);     // booked and completed; not the cancelled one
  EXPECT_EQ(k.upcoming_bookings_count, 2);  // booked today and seated in 2030
  EXPECT_EQ(k.completed_bookings_count, 1);
  // Wanjiku's phone, Otieno's name, the walk-ins, Achieng's two phones.
  EXPECT_EQ(k.clients_count, 5);
  EXPECT_EQ(k.sales_count, 5);
  EXPECT_EQ(k.stylist_count, 2);
  EXPECT_EQ(k.service_count, 1);
  EXPECT_EQ(k.product_count, 3);
  // Oil at 3 is under its level of 5, and the comb at 5 is at its level; the gel at 10 is over 2.
  EXPECT_EQ(k.low_stock_count, 2);
  // The braids at 1000 plus one oil at 300.
  EXPECT_DOUBLE_EQ(k.mpesa_total_kes, 1300);
  EXPECT_DOUBLE_EQ(k.cash_total_kes, 850 + 200 + 500);
  EXPECT_DOUBLE_EQ(k.card_total_kes, 300);
  // Stock after the sales: 3 oils, 10 gels and 5 combs, each at its price.
  EXPECT_DOUBLE_EQ(k.stock_retail_val_kes, 3 * 300 + 10 * 200 + 5 * 50);
}

// A 5000 payout with no sales: the amount paid is reported in full, but the amount due stops at
// zero instead of going negative.
TEST(LoadKpisTest, OverpaidCommissionFromOldDataShowsNothingDue) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  const int amina = AddStylist(store, "Amina", 40);
  store.Connection().exec(
      "INSERT INTO commission_payouts (voucher_no, payout_date, stylist_id, stylist_name, "
      "amount_kes, created_at) VALUES ('COM-2020-0001', '2020-01-01', " +
      std::to_string(amina) + ", 'Amina', 5000, '2020-01-01 10:00:00');");
  const TSalonKpis k = LoadKpis(store);
  EXPECT_DOUBLE_EQ(k.total_commission_paid_kes, 5000);
  EXPECT_DOUBLE_EQ(k.commission_due_kes, 0);
}

}  // namespace
}  // namespace tavora
