/*
 * Tests RecordSale, which turns a TSaleRequest of service lines, product lines and payment amounts
 * into one stored sale row, takes the sold quantities off stock, and completes a linked booking.
 * The fixture seeds one stylist, two services and two products (Argan Oil at 300 with 3 in stock,
 * Edge Gel at 200 with 10). The tests cover the order of the guards and that a refusal leaves
 * every table unchanged, how payments are placed and named, the summary columns and items JSON,
 * rollback on a database error, receipt numbers past restored rows, and two connections racing for
 * a last unit.
 */
#include "store/checkout.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "common/clock.h"
#include "store/bookings.h"
#include "store/products.h"
#include "store/sales.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddBooking;
using testing::AddProduct;
using testing::AddService;
using testing::AddStylist;
using testing::DumpTables;
using testing::MustSell;
using testing::TTempAppFolder;

// %.4d pads with zeros to at least four digits, so 7 gives SLN-<year>-0007; the buffer has room
// for the year and a longer number.
std::string Receipt(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "SLN-%s-%.4d", CurrentYear().c_str(), n);
  return buf;
}

class CheckoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 40 is the stylist's commission percentage, as the summary test's commission_pct check shows.
    amina = AddStylist(store, "Amina Wanjiru", 40);
    haircut = AddService(store, "SRV-CUT", "Haircut", "Barbering", 500);
    braids = AddService(store, "SRV-BRD", "Box Braids", "Braiding", 1000);
    oil = AddProduct(store, "RTL-OIL", "Argan Oil", 300, 3);
    gel = AddProduct(store, "RTL-GEL", "Edge Gel", 200, 10);
  }

  // A cash sale of the given lines, with no amounts given (the whole bill goes on cash).
  static TSaleRequest Lines(TSvcInputDynArray services, TProdInputDynArray products = {}) {
    // Service lines read {service id, quantity, custom name, price override, optional reason};
    // product lines read {product id, quantity}.
    TSaleRequest request;
    request.services = std::move(services);
    request.products = std::move(products);
    request.payment_method = "Cash";
    return request;
  }

  // Records a failure with the store's error if the sale is refused, and returns the record
  // anyway.
  TSalonSaleRecord Sell(const TSaleRequest& request) {
    auto sale = RecordSale(store, request);
    EXPECT_TRUE(sale.ok) << sale.error;
    return sale.record;
  }

  TTempAppFolder folder;
  TSalonSpaDB store{folder.DatabasePath()};
  int amina = 0, haircut = 0, braids = 0, oil = 0, gel = 0;
};

TEST_F(CheckoutTest, GuardsRunInOrderAndARefusalChangesNoTable) {
  // This sale takes receipt 1 and code QK12AB34CD, which the duplicate-code case below reuses.
  TSaleRequest earlier = Lines({{haircut, 1, "", 0}});
  earlier.payment_method = "M-Pesa";
  earlier.mpesa_code = "QK12AB34CD";
  MustSell(store, earlier);

  struct Case {
    const char* name;
    TSaleRequest request;
    std::string message;
  };
  // Takes the request by value, applies the change and returns the copy, so each case starts from
  // a fresh request.
  auto with = [](TSaleRequest r, auto change) {
    change(r);
    return r;
  };
  // Each case passes every guard before its own, which fixes the order: stylist, service lines,
  // product lines in line order, an empty bill, the M-Pesa code, a reused code, and under-tender.
  // A positive M-Pesa amount demands a code even when the method text says Cash.
  const Case cases[] = {
      {"unknown stylist beats a bad service",
       with(Lines({{99, 1, "", 0}}), [](TSaleRequest& r) { r.stylist_id = 42; }),
       "Please select a valid stylist or barber."},
      {"unknown service beats an unknown product", Lines({{99, 1, "", 0}}, {{77, 1}}),
       "Selected salon service #99 was not found."},
      {"the first bad product line decides", Lines({}, {{oil, 5}, {77, 1}}),
       "STOCK GUARD: Only 3 unit(s) of Argan Oil left on shelf (requested 5)."},
      {"unknown product", Lines({}, {{77, 1}, {oil, 5}}),
       "Selected retail product #77 was not found."},
      {"stock counted over all lines of a product", Lines({}, {{oil, 2}, {gel, 1}, {oil, 2}}),
       "STOCK GUARD: Only 3 unit(s) of Argan Oil left on shelf (requested 4)."},
      {"custom line without price is skipped, leaving nothing", Lines({{0, 1, "Wash", 0}}),
       "Please select at least one salon service or retail product before checkout."},
      {"product line with quantity 0 is not billed", Lines({}, {{oil, 0}}),
       "Please select at least one salon service or retail product before checkout."},
      {"M-Pesa without a code",
       with(Lines({{haircut, 1, "", 0}}), [](TSaleRequest& r) { r.payment_method = "M-Pesa"; }),
       "M-PESA REF SHIELD: Please enter the M-Pesa confirmation code (at least 6 characters)."},
      {"missing code is reported before short payment",
       with(Lines({{haircut, 1, "", 0}}), [](TSaleRequest& r) { r.mpesa_amount = 100; }),
       "M-PESA REF SHIELD: Please enter the M-Pesa confirmation code (at least 6 characters)."},
      {"M-Pesa code shorter than 6 once cleaned",
       with(Lines({{haircut, 1, "", 0}}),
            [](TSaleRequest& r) {
              r.mpesa_amount = 500;
              // With the dash and space removed, "ab-12 c" leaves 5 characters, one short of the 6
              // needed.
              r.mpesa_code = "ab-12 c";
            }),
       "M-PESA REF SHIELD: Please enter the M-Pesa confirmation code (at least 6 characters)."},
      {"code reused, written differently",
       with(Lines({{haircut, 1, "", 0}}),
            [](TSaleRequest& r) {
              r.mpesa_amount = 500;
              // Cleaned and uppercased, this becomes QK12AB34CD, the code already on receipt 1.
              r.mpesa_code = " qk12-ab34 cd";
            }),
       "DUPLICATE M-PESA REF SHIELD: Code QK12AB34CD was already used on receipt " + Receipt(1) +
           "."},
      {"short payment by two cents",
       with(Lines({{braids, 1, "", 550, "Loyal client"}}),
            [](TSaleRequest& r) {
              // The 550 override sets the bill; 300 + 249.98 = 549.98 falls 0.02 short, which
              // exceeds the half-cent tolerance.
              r.cash_amount = 300;
              r.card_amount = 249.98;
            }),
       "UNDER-TENDER SHIELD: Payment tendered (KES 549.98) is less than total bill "
       "(KES 550.00)."},
  };
  // Snapshot of every table; each refusal must leave it identical.
  const std::string before = DumpTables(store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = RecordSale(store, c.request);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.message);
    EXPECT_EQ(DumpTables(store), before);
  }
}

TEST_F(CheckoutTest, PaymentPlacementSplitNamesChangeAndTenderTolerance) {
  struct Case {
    const char* name;
    const char* method_text;
    double mpesa, cash, card;
    const char* code;
    // expected
    double mpesa_kes, cash_kes, card_kes, change;
    const char* method;
    const char* stored_code;
  };
  // The bill is always 550.
  const Case cases[] = {
      {"no amounts, card named", " Card ", 0, 0, 0, "", 0, 0, 550, 0, "Card", ""},
      {"no amounts, M-Pesa named", "M-PESA", 0, 0, 0, "qa1-b2c3 d4", 550, 0, 0, 0, "M-Pesa",
       "QA1B2C3D4"},
      {"no amounts, mpesa named", "mpesa till", 0, 0, 0, "QA9Z8Y7X", 550, 0, 0, 0, "M-Pesa",
       "QA9Z8Y7X"},
      {"no amounts, nothing named", "", 0, 0, 0, "", 0, 550, 0, 0, "Cash", ""},
      {"cash with change", "Card", 0, 600, 0, "", 0, 600, 0, 50, "Cash", ""},
      {"M-Pesa and cash", "Cash", 250, 300, 0, "QB1111111", 250, 300, 0, 0,
       "Split (M-Pesa + Cash)", "QB1111111"},
      {"all three ways", "", 50, 300, 200, "QC2222222", 50, 300, 200, 0,
       "Split (M-Pesa + Cash + Card)", "QC2222222"},
      {"cash and card", "", 0, 300, 300, "", 0, 300, 300, 50, "Split (Cash + Card)", ""},
      {"half a cent short is accepted", "", 0, 549.995, 0, "", 0, 550, 0, 0, "Cash", ""},
      {"negative amount counts as nothing", "", 0, 550, -50, "", 0, 550, 0, 0, "Cash", ""},
      {"code without M-Pesa amount is dropped", "", 0, 550, 0, "QD3333333", 0, 550, 0, 0, "Cash",
       ""},
  };
  // With no amounts given, the whole 550 goes to the named method: text containing card gives
  // Card, M-Pesa or mpesa gives M-Pesa, and anything else gives Cash. Once amounts are given they
  // decide the method, so "Card" with 600 cash stores Cash with 50 change. Splits are named in
  // M-Pesa, Cash, Card order. 549.995 is accepted and stored as 550. A negative amount counts as
  // 0. A code is stored cleaned and uppercased, but only alongside an M-Pesa amount.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One custom line at 550 makes every case's bill 550.
    TSaleRequest request = Lines({{0, 1, "Wash & Set", 550}});
    request.payment_method = c.method_text;
    request.mpesa_amount = c.mpesa;
    request.cash_amount = c.cash;
    request.card_amount = c.card;
    request.mpesa_code = c.code;
    TSalonSaleRecord sale = Sell(request);
    EXPECT_DOUBLE_EQ(sale.total_amount_kes, 550);
    EXPECT_DOUBLE_EQ(sale.mpesa_amount_kes, c.mpesa_kes);
    EXPECT_DOUBLE_EQ(sale.cash_amount_kes, c.cash_kes);
    EXPECT_DOUBLE_EQ(sale.card_amount_kes, c.card_kes);
    EXPECT_DOUBLE_EQ(sale.change_given_kes, c.change);
    EXPECT_EQ(sale.payment_method, c.method);
    EXPECT_EQ(sale.mpesa_ref, c.stored_code);
  }
}

TEST_F(CheckoutTest, SummaryColumnsFollowTheLineRules) {
  struct Case {
    const char* name;
    TSaleRequest request;
    // expected
    int service_id;
    const char* service_name;
    const char* service_category;
    double service_amount, product_amount, total, commission;
  };
  // Takes and returns a copy, setting the stylist so that commission applies.
  auto by_amina = [this](TSaleRequest r) {
    r.stylist_id = amina;
    return r;
  };
  // Quantity 0 bills one unit. An override under a cent falls back to the catalogue price (2 ×
  // 500). The service id, name and category come from the first catalogue line, and names are
  // joined with " + " from that line on, so a custom line before it is left out. Custom-only sales
  // get id 0, the trimmed name and "Salon Service", with 2 × 200.004 stored as 400. Retail-only
  // sales get "Retail Add-Ons". Commission is 40% of services alone: 1000 → 400, while the 500 in
  // products is excluded.
  const Case cases[] = {
      {"quantity 0 bills once", Lines({{haircut, 0, "", 0}}), haircut, "Haircut", "Barbering",
       500, 0, 500, 0},
      {"price override with its reason", Lines({{haircut, 1, "", 450, "Short hair"}}), haircut, "Haircut", "Barbering", 450, 0,
       450, 0},
      {"override below a cent is ignored", Lines({{haircut, 2, "", 0.005}}), haircut, "Haircut",
       "Barbering", 1000, 0, 1000, 0},
      {"custom then catalogue: the catalogue name alone",
       Lines({{0, 1, "Scalp Massage", 200}, {braids, 1, "", 0}}), braids, "Box Braids",
       "Braiding", 1200, 0, 1200, 0},
      {"catalogue then custom: both names",
       Lines({{braids, 1, "", 0}, {0, 1, "Scalp Massage", 200}, {haircut, 1, "", 0}}), braids,
       "Box Braids + Scalp Massage + Haircut", "Braiding", 1700, 0, 1700, 0},
      {"custom lines only", Lines({{0, 2, "  Scalp Massage ", 200.004}}), 0, "Scalp Massage",
       "Salon Service", 400, 0, 400, 0},
      {"retail only, with a stylist", by_amina(Lines({}, {{oil, 1}, {gel, 2}})), 0,
       "Argan Oil + Edge Gel", "Retail Add-Ons", 0, 700, 700, 0},
      {"commission on services only", by_amina(Lines({{braids, 1, "", 0}}, {{oil, 1}, {gel, 1}})),
       braids, "Box Braids", "Braiding", 1000, 500, 1500, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSalonSaleRecord sale = Sell(c.request);
    EXPECT_EQ(sale.service_id, c.service_id);
    EXPECT_EQ(sale.service_name, c.service_name);
    EXPECT_EQ(sale.service_category, c.service_category);
    EXPECT_DOUBLE_EQ(sale.service_amount_kes, c.service_amount);
    EXPECT_DOUBLE_EQ(sale.product_amount_kes, c.product_amount);
    EXPECT_DOUBLE_EQ(sale.total_amount_kes, c.total);
    EXPECT_DOUBLE_EQ(sale.commission_kes, c.commission);
    // The stored percentage is the stylist's 40 when one is chosen and 0 otherwise.
    EXPECT_DOUBLE_EQ(sale.commission_pct, c.request.stylist_id ? 40 : 0);
  }
}

TEST_F(CheckoutTest, StoresTheSaleTakesStockAndCompletesTheBooking) {
  const int booking = AddBooking(store, "Njeri", "0722000111", "");
  // Oil appears on two lines, and gel has a fractional quantity, to check summing and stock
  // arithmetic.
  TSaleRequest request = Lines({{haircut, 1, "", 0}}, {{oil, 1}, {gel, 1.5}, {oil, 1}});
  request.client_name = "  ";
  request.client_phone = "0722 000 111";
  request.stylist_id = amina;
  request.booking_id = booking;
  request.notes = "  fringe trim ";
  TSalonSaleRecord sale = Sell(request);

  // The first sale of the year gets number 0001.
  EXPECT_EQ(sale.receipt_no, Receipt(1));
  EXPECT_EQ(sale.sale_date, TodayDate());
  // A blank client name becomes "Walk-In Client", and the phone is normalised as for bookings.
  EXPECT_EQ(sale.client_name, "Walk-In Client");
  EXPECT_EQ(sale.client_phone, "+254722000111");
  EXPECT_EQ(sale.stylist_name, "Amina Wanjiru");
  EXPECT_EQ(sale.booking_id, booking);
  EXPECT_EQ(sale.notes, "fringe trim");
  // The product id is the first product line's; the names keep every line in order, repeats
  // included; the quantity is 1 + 1.5 + 1 = 3.5; and the amount is 300 + 300 + 300 = 900.
  EXPECT_EQ(sale.product_id, oil);
  EXPECT_EQ(sale.product_name, "Argan Oil + Edge Gel + Argan Oil");
  EXPECT_DOUBLE_EQ(sale.product_qty, 3.5);
  EXPECT_DOUBLE_EQ(sale.product_amount_kes, 900);
  // One JSON object per line, services before products, each keeping its catalogue code, the
  // category from its record, its fractional quantity and line total (1.5 × 200 = 300).
  EXPECT_EQ(sale.items_json,
            "[{\"kind\":\"service\",\"refId\":" + std::to_string(haircut) +
                ",\"code\":\"SRV-CUT\",\"name\":\"Haircut\",\"category\":\"Barbering\","
                "\"qty\":1.0,\"unitPriceKES\":500.0,\"lineTotalKES\":500.0},"
                "{\"kind\":\"product\",\"refId\":" + std::to_string(oil) +
                ",\"code\":\"RTL-OIL\",\"name\":\"Argan Oil\",\"category\":\"Oils & Serums\","
                "\"qty\":1.0,\"unitPriceKES\":300.0,\"lineTotalKES\":300.0},"
                "{\"kind\":\"product\",\"refId\":" + std::to_string(gel) +
                ",\"code\":\"RTL-GEL\",\"name\":\"Edge Gel\",\"category\":\"Oils & Serums\","
                "\"qty\":1.5,\"unitPriceKES\":200.0,\"lineTotalKES\":300.0},"
                "{\"kind\":\"product\",\"refId\":" + std::to_string(oil) +
                ",\"code\":\"RTL-OIL\",\"name\":\"Argan Oil\",\"category\":\"Oils & Serums\","
                "\"qty\":1.0,\"unitPriceKES\":300.0,\"lineTotalKES\":300.0}]");
  ASSERT_EQ(sale.items.size(), 4u);
  EXPECT_EQ(sale.items[2].name, "Edge Gel");

  // Oil goes from 3 to 1 with 2 sold, and gel from 10 to 8.5.
  EXPECT_DOUBLE_EQ(LoadProduct(store, oil)->stock_qty, 1);
  EXPECT_DOUBLE_EQ(LoadProduct(store, oil)->sold_qty, 2);
  EXPECT_DOUBLE_EQ(LoadProduct(store, gel)->stock_qty, 8.5);
  // The linked booking is marked COMPLETED and points at the new receipt.
  EXPECT_EQ(LoadBooking(store, booking)->status, "COMPLETED");
  EXPECT_EQ(LoadBooking(store, booking)->sale_receipt_no, Receipt(1));
  EXPECT_EQ(Sell(Lines({{haircut, 1, "", 0}})).receipt_no, Receipt(2));
}

TEST_F(CheckoutTest, FailureAfterTheInsertLeavesNoTrace) {
  // A database error while the stock is taken off the shelf must undo the stored sale too.
  store.Connection().exec(
      "CREATE TRIGGER shelf_jam BEFORE UPDATE ON products BEGIN SELECT RAISE(ABORT, 'shelf "
      "jammed'); END;");
  const std::string before = DumpTables(store);
  // The trigger aborts the stock update. The error surfaces as a thrown SQLite::Exception rather
  // than a refused result, and the stored sale row must be rolled back with it.
  EXPECT_THROW(RecordSale(store, Lines({{haircut, 1, "", 0}}, {{oil, 1}})), SQLite::Exception);
  EXPECT_EQ(DumpTables(store), before);
  store.Connection().exec("DROP TRIGGER shelf_jam;");
  // The failed attempt used up no receipt number.
  EXPECT_EQ(Sell(Lines({{haircut, 1, "", 0}}, {{oil, 1}})).receipt_no, Receipt(1));
}

TEST_F(CheckoutTest, ReceiptNumbersSkipNumbersRestoredFromAnotherMachine) {
  MustSell(store, Lines({{haircut, 1, "", 0}}));
  // Rows restored from another installation carry this year's numbers 2 to 4 (written by a
  // second connection, as a restore would).
  {
    TSalonSpaDB other(folder.DatabasePath());
    // Inserts receipts 3, 4 and 5 (n + 1), leaving 2 unused; the block closes this second
    // connection before selling again.
    for (int n = 2; n <= 4; ++n)
      other.Connection().exec("INSERT INTO sales (receipt_no, sale_date, client_name, "
                              "stylist_name, total_amount_kes, payment_method, created_at) "
                              "VALUES ('" + Receipt(n + 1) + "', '2024-01-01', 'A', 'B', 1, "
                              "'Cash', '2024-01-01 10:00:00');");
  }
  // Four rows: counting gives 5, which is taken, so 6 is the next free number.
  EXPECT_EQ(MustSell(store, Lines({{haircut, 1, "", 0}})), Receipt(6));
  // There are now five rows, so counting gives 6, which is taken, and 7 follows.
  EXPECT_EQ(MustSell(store, Lines({{haircut, 1, "", 0}})), Receipt(7));
}

TEST_F(CheckoutTest, TwoConnectionsSellingTheLastUnitAtOnceSellItOnce) {
  const int last = AddProduct(store, "RTL-LAST", "Last Bottle", 500, 1);
  TSalonSpaDB first(folder.DatabasePath());
  TSalonSpaDB second(folder.DatabasePath());
  // The latch makes both threads call RecordSale at the same moment, each on its own connection to
  // the same file.
  std::latch start(2);
  TStoreResult<TSalonSaleRecord> results[2];
  auto sell = [&](TSalonSpaDB& connection, TStoreResult<TSalonSaleRecord>& result) {
    start.arrive_and_wait();
    result = RecordSale(connection, Lines({}, {{last, 1}}));
  };
  std::thread a(sell, std::ref(first), std::ref(results[0]));
  std::thread b(sell, std::ref(second), std::ref(results[1]));
  a.join();
  b.join();

  // The sum of the two bools must be exactly one success.
  EXPECT_EQ(results[0].ok + results[1].ok, 1);
  const auto& refused = results[0].ok ? results[1] : results[0];
  // The loser sees 0 in stock, so its stock check ran only after the winner had committed.
  EXPECT_EQ(refused.error,
            "STOCK GUARD: Only 0 unit(s) of Last Bottle left on shelf (requested 1).");
  EXPECT_DOUBLE_EQ(LoadProduct(store, last)->stock_qty, 0);
  EXPECT_DOUBLE_EQ(LoadProduct(store, last)->sold_qty, 1);
  // Only the winning sale is stored, and the stock never goes below zero.
  EXPECT_EQ(store.QueryInt("SELECT COUNT(*) FROM sales;"), 1);
}

}  // namespace
}  // namespace tavora
