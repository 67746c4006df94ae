/*
 * Tests RecordRefund, which issues a credit note against a receipt, either for the whole sale or
 * for picked lines and quantities. It returns stock, reverses commission through stylist_ledger
 * entries and never changes the sale itself. Also tests LoadCreditNote, which finds a note by
 * number or id, and payouts that take in reversals and tips after a refund. The fixture sells
 * through the store; SetLines and hand-written ledger rows set up team shares. Partial refunds
 * must add up exactly to what was charged, and every refusal must leave all tables unchanged.
 */
#include "store/refunds.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/payouts.h"
#include "store/products.h"
#include "store/sales.h"
#include "store/stylists.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddProduct;
using testing::AddService;
using testing::AddStylist;
using testing::DumpTables;
using testing::MustSell;
using testing::TTempAppFolder;

std::string CreditNoteNo(int n) {
  char buf[32];
  // Credit notes are numbered CRN-<year>-NNNN in the order they are issued.
  std::snprintf(buf, sizeof buf, "CRN-%s-%.4d", CurrentYear().c_str(), n);
  return buf;
}

// The tests use a service_id of 0 together with a custom name and price for lines such as Trim.
TSaleServiceInput Svc(int service_id, double qty, const std::string& custom_name = "",
                      double price = 0) {
  TSaleServiceInput line;
  line.service_id = service_id;
  line.quantity = qty;
  line.custom_name = custom_name;
  line.price = price;
  return line;
}

TSaleProductInput Prd(int product_id, double qty) {
  TSaleProductInput line;
  line.product_id = product_id;
  line.quantity = qty;
  return line;
}

// A partial pick: index_text is the index as typed and is what refusal messages quote, and
// whole_line false makes quantity count.
TRefundPick Pick(long long index, double quantity) {
  TRefundPick pick;
  pick.index_text = std::to_string(index);
  pick.index = index;
  pick.whole_line = false;
  pick.quantity = quantity;
  return pick;
}

// Unlike Pick, this leaves whole_line and quantity as the type's defaults; the tests use it to
// refund what is left of a line.
TRefundPick WholeLine(long long index) {
  TRefundPick pick;
  pick.index_text = std::to_string(index);
  pick.index = index;
  return pick;
}

// Amina (40 %) and Baraka (50 %); Box Braids at 1,500; Argan Oil at 750 with 10 on the shelf.
class RefundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    amina = AddStylist(store, "Amina", 40);
    baraka = AddStylist(store, "Baraka", 50);
    braids = AddService(store, "SRV-BRD", "Box Braids", "Braiding", 1500);
    oil = AddProduct(store, "RTL-OIL", "Argan Oil", 750, 10);
  }

  // A cash sale by Amina (or the stylist given; 0 for the house).
  TSaleRequest SaleOf(TSvcInputDynArray services, TProdInputDynArray products = {},
                      int stylist = -1) {
    TSaleRequest request;
    // −1 means Amina, so a stylist of 0 can be passed for a house sale.
    request.stylist_id = stylist < 0 ? amina : stylist;
    request.services = std::move(services);
    request.products = std::move(products);
    request.payment_method = "Cash";
    return request;
  }
  std::string Sell(TSvcInputDynArray services, TProdInputDynArray products = {}, int stylist = -1) {
    return MustSell(store, SaleOf(std::move(services), std::move(products), stylist));
  }

  // Replaces a sale's lines (and its own commission), as a checkout with discounts and team
  // shares writes them.
  void SetLines(const std::string& receipt, const std::vector<TSaleLineItem>& items,
                double commission) {
    // Written straight to the sales row, not through checkout, so a test can give a sale team
    // lines and a commission that the plain sale did not have.
    SQLite::Statement update(store.Connection(),
                             "UPDATE sales SET items_json = :items, commission_kes = :c WHERE "
                             "receipt_no = :rn;");
    update.bind(":items", SaleItemsJson(items));
    update.bind(":c", commission);
    update.bind(":rn", receipt);
    update.exec();
  }

  // A Box Braids line of qty at unit.
  TSaleLineItem Line(double qty, double unit) {
    TSaleLineItem line;
    line.kind = "service";
    line.ref_id = braids;
    line.code = "SRV-BRD";
    line.name = "Box Braids";
    line.category = "Braiding";
    line.qty = qty;
    line.unit_price_kes = unit;
    // The line total is qty × unit rounded to the cent.
    line.line_total_kes = RoundMoney(qty * unit);
    return line;
  }

  TRefundRequest Request(const std::string& receipt, std::vector<TRefundPick> picks = {},
                         bool whole_sale = false) {
    TRefundRequest request;
    request.receipt_no = receipt;
    // No picks means the whole sale, so Request(receipt) refunds everything still left.
    request.whole_sale = whole_sale || picks.empty();
    request.picks = std::move(picks);
    // Valid reason, method and author by default, so each refusal case changes only the field it
    // tests.
    request.reason = "Client unhappy";
    request.method = "cash";
    request.author = "Owner";
    return request;
  }

  TCreditNoteRecord Refund(const TRefundRequest& request) {
    auto refunded = RecordRefund(store, request);
    EXPECT_TRUE(refunded.ok) << refunded.error;
    return refunded.record;
  }

  // Each helper reads the store again, so it shows the state after the latest refund.
  double Earned(int stylist) { return LoadStylist(store, stylist)->earned_commission_kes; }
  double Stock() { return LoadProduct(store, oil)->stock_qty; }
  double Sold() { return LoadProduct(store, oil)->sold_qty; }
  long long Count(const std::string& sql) { return store.QueryInt(sql); }

  TTempAppFolder folder;
  TSalonSpaDB store{folder.DatabasePath()};
  int amina = 0, baraka = 0, braids = 0, oil = 0;
};

TEST_F(RefundTest, PartsAndWholeToTheCentWithStockAndCommission) {
  // 2 x Box Braids (3,000, commission 1,200) and 3 x Argan Oil (2,250).
  const std::string receipt = Sell({Svc(braids, 2)}, {Prd(oil, 3)});
  // 10 on the shelf less the 3 sold leaves 7.
  ASSERT_EQ(Stock(), 7);
  ASSERT_EQ(Earned(amina), 1200);

  struct Step {
    std::vector<TRefundPick> picks;  // empty: the whole remainder
    double amount, services, products, reversed;
    double stock, sold, earned;
  } steps[] = {
      {{Pick(1, 1)}, 750, 0, 750, 0, 8, 2, 1200},
      {{Pick(0, 1)}, 1500, 1500, 0, 600, 8, 2, 600},
      {{}, 3000, 1500, 1500, 600, 10, 0, 0},
  };
  // Step 1 refunds one oil, 750, and reverses nothing. Step 2 refunds one braid, 1,500, and
  // reverses 40 % = 600. Step 3, with no picks, refunds the rest: one braid plus two oil, 1,500 +
  // 1,500 = 3,000, and another 600, so stock returns to 10 and earned to 0.
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n);
    const TCreditNoteRecord note = Refund(Request(receipt, step.picks));
    EXPECT_EQ(note.credit_note_no, CreditNoteNo(++n));
    EXPECT_EQ(note.receipt_no, receipt);
    EXPECT_EQ(note.refund_date, TodayDate());
    EXPECT_EQ(note.method, "cash");
    EXPECT_EQ(note.author, "Owner");
    EXPECT_EQ(note.stylist_id, amina);
    EXPECT_DOUBLE_EQ(note.amount_kes, step.amount);
    EXPECT_DOUBLE_EQ(note.service_amount_kes, step.services);
    EXPECT_DOUBLE_EQ(note.product_amount_kes, step.products);
    EXPECT_DOUBLE_EQ(note.commission_reversed_kes, step.reversed);
    EXPECT_DOUBLE_EQ(Stock(), step.stock);
    EXPECT_DOUBLE_EQ(Sold(), step.sold);
    EXPECT_DOUBLE_EQ(Earned(amina), step.earned);
  }
  // The sale itself is never changed or removed; its receipt lists the three credit notes.
  const TSalonSaleRecord sale = *LoadSale(store, receipt);
  // 3,000 + 2,250 = 5,250, unchanged by the three notes.
  EXPECT_EQ(sale.total_amount_kes, 5250);
  ASSERT_EQ(sale.refunds.size(), 3u);
  EXPECT_EQ(sale.refunds[2].credit_note_no, CreditNoteNo(3));
  EXPECT_EQ(sale.refunds[2].amount_kes, 3000);
  // The two service refunds each wrote one −600 reversal that no payout has taken in yet
  // (payout_id 0).
  EXPECT_EQ(Count("SELECT COUNT(*) FROM stylist_ledger WHERE kind = 'reversal' AND stylist_id = " +
                  std::to_string(amina) + " AND amount_kes = -600 AND payout_id = 0;"),
            2);
  // Once nothing is left, a request for the whole sale is refused.
  EXPECT_EQ(RecordRefund(store, Request(receipt)).error,
            "Nothing is left to refund on this receipt.");
}

TEST_F(RefundTest, ALineRefundedInPartsSumsExactlyToWhatItCharged) {
  // 3 x 350 less 50 of bill discount: 1,000 charged, 400 commission; a third is 333.333...
  TSaleRequest request = SaleOf({Svc(0, 3, "Trim", 350)});
  request.discount.amount = 50;
  request.discount.reason = "Loyal client";
  const std::string receipt = MustSell(store, request);
  ASSERT_DOUBLE_EQ(LoadSale(store, receipt)->items[0].ChargedKES(), 1000);
  const double before = Earned(amina);
  ASSERT_DOUBLE_EQ(before, 400);

  // 1,000 / 3 rounds to 333.33 twice, and the last part takes the rest, 1,000 − 666.66 = 333.34;
  // the 400 of commission splits into 133.33, 133.33 and 133.34 the same way.
  const double amounts[] = {333.33, 333.33, 333.34};
  const double reversals[] = {133.33, 133.33, 133.34};
  double refunded = 0, reversed = 0;
  for (int part = 0; part < 3; ++part) {
    SCOPED_TRACE(part);
    const TCreditNoteRecord note = Refund(Request(receipt, {Pick(0, 1)}));
    EXPECT_DOUBLE_EQ(note.amount_kes, amounts[part]);
    EXPECT_DOUBLE_EQ(note.commission_reversed_kes, reversals[part]);
    ASSERT_EQ(note.lines.size(), 1u);
    ASSERT_EQ(note.lines[0].reversals.size(), 1u);
    // A line's reversal is stored as a negative amount.
    EXPECT_DOUBLE_EQ(note.lines[0].reversals[0].amount_kes, -reversals[part]);
    refunded += note.amount_kes;
    reversed += note.commission_reversed_kes;
  }
  // The parts add back to exactly the charged amount and the commission.
  EXPECT_DOUBLE_EQ(RoundMoney(refunded), 1000);
  EXPECT_DOUBLE_EQ(RoundMoney(reversed), 400);
  EXPECT_DOUBLE_EQ(Earned(amina), RoundMoney(before - 400));
}

TEST_F(RefundTest, TwoPartsOfAnUnevenLineSumExactly) {
  // 3 x 333.33 = 999.99, commission 399.996 -> 400.00: one unit, then the other two.
  const std::string receipt = Sell({Svc(0, 3, "Trim", 333.33)});
  ASSERT_EQ(Earned(amina), 400);
  // One unit reverses 400 / 3 = 133.33; the other two take the remainder, 400 − 133.33 = 266.67,
  // not 2 × 133.33 = 266.66.
  const TCreditNoteRecord first = Refund(Request(receipt, {Pick(0, 1)}));
  const TCreditNoteRecord second = Refund(Request(receipt, {Pick(0, 2)}));
  EXPECT_DOUBLE_EQ(first.amount_kes, 333.33);
  EXPECT_DOUBLE_EQ(second.amount_kes, 666.66);
  EXPECT_DOUBLE_EQ(first.commission_reversed_kes, 133.33);
  EXPECT_DOUBLE_EQ(second.commission_reversed_kes, 266.67);
  EXPECT_DOUBLE_EQ(Earned(amina), 0);
}

TEST_F(RefundTest, AVoidOfManyLinesLeavesNoCommissionBehind) {
  // Three lines of 333.33: the sale rounded 40 % of 999.99 once (400.00), each line to 133.33.
  const std::string receipt =
      Sell({Svc(0, 1, "Trim", 333.33), Svc(0, 1, "Wash", 333.33), Svc(0, 1, "Oil", 333.33)});
  ASSERT_EQ(Earned(amina), 400);
  const TCreditNoteRecord first = Refund(Request(receipt, {WholeLine(1)}));
  EXPECT_DOUBLE_EQ(first.commission_reversed_kes, 133.33);
  const TCreditNoteRecord rest = Refund(Request(receipt));  // the void of what is left
  EXPECT_DOUBLE_EQ(rest.amount_kes, 666.66);
  EXPECT_DOUBLE_EQ(rest.commission_reversed_kes, 266.67);
  EXPECT_DOUBLE_EQ(Earned(amina), 0);
}

TEST_F(RefundTest, TeamLinesReverseEachShareByTheRefundedFraction) {
  // A plain sale whose lines are then replaced by one three-braid team line, with shares carrying
  // 100.01 for Amina and 90 for Baraka.
  const std::string receipt = Sell({Svc(braids, 3)}, {}, amina);
  TSaleLineItem line = Line(3, 1500);
  line.shares = {{amina, 60, 100.01}, {baraka, 40, 90}};
  SetLines(receipt, {line}, 0);  // the team's commission is in their shares, not the sale's
  // The shares as the checkout writes them into the ledger.
  store.Connection().exec(
      "INSERT INTO stylist_ledger (stylist_id, entry_date, kind, amount_kes, sale_id, "
      "document_no, created_at) VALUES (" +
      std::to_string(amina) + ", '2026-01-01', 'share', 100.01, 1, 'x', 'x'), (" +
      std::to_string(baraka) + ", '2026-01-01', 'share', 90, 1, 'x', 'x');");
  ASSERT_DOUBLE_EQ(Earned(amina), 100.01);

  // One of three units: Amina's 100.01 / 3 = 33.336… rounds to 33.34, and Baraka's 90 / 3 = 30;
  // the whole line later takes the rest, 100.01 − 33.34 = 66.67 and 90 − 30 = 60.
  const TCreditNoteRecord first = Refund(Request(receipt, {Pick(0, 1)}));
  ASSERT_EQ(first.lines.size(), 1u);
  ASSERT_EQ(first.lines[0].reversals.size(), 2u);
  EXPECT_EQ(first.lines[0].reversals[0].stylist_id, amina);
  EXPECT_DOUBLE_EQ(first.lines[0].reversals[0].amount_kes, -33.34);
  EXPECT_DOUBLE_EQ(first.lines[0].reversals[1].amount_kes, -30);
  EXPECT_DOUBLE_EQ(first.commission_reversed_kes, 63.34);
  const TCreditNoteRecord rest = Refund(Request(receipt, {WholeLine(0)}));
  EXPECT_DOUBLE_EQ(rest.lines[0].reversals[0].amount_kes, -66.67);
  EXPECT_DOUBLE_EQ(rest.lines[0].reversals[1].amount_kes, -60);
  EXPECT_DOUBLE_EQ(Earned(amina), 0);
  EXPECT_DOUBLE_EQ(Earned(baraka), 0);
  // One ledger entry per stylist and credit note.
  SQLite::Statement q(store.Connection(),
                      "SELECT stylist_id, amount_kes, document_no, sale_id, entry_date FROM "
                      "stylist_ledger WHERE kind = 'reversal' ORDER BY id;");
  std::vector<std::string> rows;
  // Amounts are read back as text, so the REAL 30 shows as 30.0; sale_id 1 is the one sale made.
  while (q.executeStep())
    rows.push_back(q.getColumn(0).getString() + " " + q.getColumn(1).getString() + " " +
                   q.getColumn(2).getString() + " " + q.getColumn(3).getString() + " " +
                   q.getColumn(4).getString());
  const std::string today = TodayDate();
  EXPECT_EQ(rows, (std::vector<std::string>{
                      std::to_string(amina) + " -33.34 " + CreditNoteNo(1) + " 1 " + today,
                      std::to_string(baraka) + " -30.0 " + CreditNoteNo(1) + " 1 " + today,
                      std::to_string(amina) + " -66.67 " + CreditNoteNo(2) + " 1 " + today,
                      std::to_string(baraka) + " -60.0 " + CreditNoteNo(2) + " 1 " + today}));
}

// A team line and a line of the sale's own stylist, with a bill discount over both and the
// product, as the checkout records them: refunded in three goes, everything comes back exactly.
TEST_F(RefundTest, ACheckoutWithATeamLineAndADiscountComesBackToNothing) {
  // Three Bridal Braids at 1,000.01 shared 60/40, one Box Braids by the sale's own stylist and one
  // oil, with 7 % off the whole bill.
  TSaleRequest request =
      SaleOf({Svc(0, 3, "Bridal Braids", 1000.01), Svc(braids, 1)}, {Prd(oil, 1)});
  request.services[0].shares = {{amina, 60}, {baraka, 40}};
  request.discount.percent = 7;
  request.discount.reason = "Wedding party";
  const std::string receipt = MustSell(store, request);
  const TSalonSaleRecord sale = *LoadSale(store, receipt);
  ASSERT_EQ(sale.items.size(), 3u);
  ASSERT_EQ(sale.items[0].shares.size(), 2u);
  ASSERT_GT(sale.discount_kes, 0);
  const double amina_share = sale.items[0].shares[0].commission_kes;
  const double baraka_share = sale.items[0].shares[1].commission_kes;
  // Amina earns the sale's own commission plus her team share; Baraka earns only his share.
  ASSERT_DOUBLE_EQ(Earned(amina), RoundMoney(sale.commission_kes + amina_share));
  ASSERT_DOUBLE_EQ(Earned(baraka), baraka_share);

  const TCreditNoteRecord first = Refund(Request(receipt, {Pick(0, 1)}));
  // The second note takes another Bridal Braids unit and the oil; the third takes everything left
  // and must close the sale to the cent.
  const TCreditNoteRecord second = Refund(Request(receipt, {Pick(0, 1), Pick(2, 1)}));
  const TCreditNoteRecord rest = Refund(Request(receipt));
  const double charged = sale.items[0].ChargedKES();
  // The first third of the line and of each share is rounded, and the final refund takes whatever
  // the rounding left over.
  EXPECT_DOUBLE_EQ(first.amount_kes, RoundMoney(charged / 3));
  EXPECT_DOUBLE_EQ(first.lines[0].reversals[0].amount_kes, -RoundMoney(amina_share / 3));
  EXPECT_DOUBLE_EQ(first.lines[0].reversals[1].amount_kes, -RoundMoney(baraka_share / 3));
  EXPECT_DOUBLE_EQ(RoundMoney(first.amount_kes + second.amount_kes + rest.amount_kes),
                   sale.total_amount_kes);
  EXPECT_DOUBLE_EQ(
      RoundMoney(first.service_amount_kes + second.service_amount_kes + rest.service_amount_kes),
      sale.service_amount_kes);
  EXPECT_DOUBLE_EQ(RoundMoney(first.commission_reversed_kes + second.commission_reversed_kes +
                              rest.commission_reversed_kes),
                   RoundMoney(sale.commission_kes + amina_share + baraka_share));
  EXPECT_DOUBLE_EQ(Earned(amina), 0);
  EXPECT_DOUBLE_EQ(Earned(baraka), 0);
  // All the oil sold is back on the shelf.
  EXPECT_DOUBLE_EQ(Stock(), 10);
  EXPECT_EQ(RecordRefund(store, Request(receipt)).error,
            "Nothing is left to refund on this receipt.");
}

TEST_F(RefundTest, DamagedGoodsStayOffTheShelfAndHouseSalesReverseNothing) {
  // Stylist 0 makes a house sale, so no commission was earned and none can be reversed.
  const std::string receipt = Sell({Svc(braids, 1)}, {Prd(oil, 2)}, 0);
  TRefundRequest request = Request(receipt);
  // With restock false, the two oils stay off the shelf: stock stays at 8 and sold at 2.
  request.restock = false;
  request.method = " M-Pesa ";
  request.mpesa_code = " qk12ab34cd ";
  const TCreditNoteRecord note = Refund(request);
  EXPECT_DOUBLE_EQ(note.amount_kes, 3000);
  EXPECT_FALSE(note.restock);
  // The method is stored as mpesa, and the code is trimmed and upper-cased.
  EXPECT_EQ(note.method, "mpesa");
  EXPECT_EQ(note.mpesa_ref, "QK12AB34CD");
  EXPECT_DOUBLE_EQ(Stock(), 8);
  EXPECT_DOUBLE_EQ(Sold(), 2);
  EXPECT_DOUBLE_EQ(note.commission_reversed_kes, 0);
  // No ledger row at all is written when there is nothing to reverse.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM stylist_ledger;"), 0);
}

TEST_F(RefundTest, AFirstReleaseSaleWithoutLinesIsRefundedFromItsFields) {
  const std::string receipt = Sell({Svc(braids, 1)}, {Prd(oil, 2)});
  // An empty items_json leaves the refund only the sale's own fields to build its lines from.
  store.Connection().exec("UPDATE sales SET items_json = '' WHERE id = 1;");
  const TCreditNoteRecord part = Refund(Request(receipt, {Pick(1, 1)}));
  EXPECT_DOUBLE_EQ(part.amount_kes, 750);
  EXPECT_DOUBLE_EQ(Stock(), 9);
  const TCreditNoteRecord rest = Refund(Request(receipt));
  // What is left is one braid at 1,500 plus one oil at 750 = 2,250, with 40 % of 1,500 = 600
  // reversed.
  EXPECT_DOUBLE_EQ(rest.amount_kes, 2250);
  EXPECT_DOUBLE_EQ(rest.commission_reversed_kes, 600);
  EXPECT_DOUBLE_EQ(Stock(), 10);
  ASSERT_EQ(rest.lines.size(), 2u);
  EXPECT_EQ(rest.lines[0].name, "Box Braids");
  EXPECT_EQ(rest.lines[1].kind, "product");
}

TEST_F(RefundTest, RefusalsInTheirOrderWriteNothing) {
  const std::string receipt = Sell({Svc(braids, 2)}, {Prd(oil, 1)});
  const std::string done = Sell({Svc(braids, 1)});
  Refund(Request(done));  // CRN 1: nothing left of the second sale

  auto with = [&](auto change, std::vector<TRefundPick> picks = {}) {
    TRefundRequest request = Request(receipt, std::move(picks));
    change(request);
    return request;
  };
  auto same = [](TRefundRequest&) {};
  // odd's index_text 1.5 is not a whole index, and the message quotes it as typed.
  TRefundPick odd = WholeLine(-1);
  odd.index_text = "1.5";
  TRefundPick fraction = Pick(0, 0);
  // quantity_ok false marks a quantity that did not parse as a whole number.
  fraction.quantity_ok = false;
  // 201 characters, one over the limit.
  const std::string long_reason(201, 'x');

  struct Case {
    TRefundRequest request;
    std::string message;
  } cases[] = {
      {with([](TRefundRequest& r) { r.receipt_no = " sln-1999-0001 "; }),
       "Receipt sln-1999-0001 was not found."},
      {with([](TRefundRequest& r) { r.receipt_no = ""; }), "Receipt  was not found."},
      {with([&](TRefundRequest& r) { r.receipt_no = CreditNoteNo(1); }),
       "A credit note cannot be refunded."},
      {with([&](TRefundRequest& r) { r.receipt_no = LowerAscii(CreditNoteNo(1)); }),
       "A credit note cannot be refunded."},
      // The receipt comes before everything else.
      {with(
           [](TRefundRequest& r) {
             r.receipt_no = "NOPE";
             r.reason = "";
           },
           {WholeLine(9)}),
       "Receipt NOPE was not found."},
      // Nothing left comes before the lines.
      {with([&](TRefundRequest& r) { r.receipt_no = done; }, {WholeLine(9)}),
       "Nothing is left to refund on this receipt."},
      {with(same, {WholeLine(2)}), "Line 2 is not on this receipt."},
      {with(same, {odd}), "Line 1.5 is not on this receipt."},
      {with(same, {Pick(0, 1), WholeLine(7)}), "Line 7 is not on this receipt."},
      // The index before the quantity's form, the form before what is left.
      {with(same, {Pick(5, 3)}), "Line 5 is not on this receipt."},
      {with(same, {fraction}), "The quantity to refund must be a whole number from 1 up."},
      {with(same, {Pick(0, 3)}), "Only 2 of line 0 is left to refund."},
      {with(same, {Pick(0, 1), Pick(0, 2)}), "Only 2 of line 0 is left to refund."},
      {with(same, {Pick(0, 1), WholeLine(0), Pick(0, 1)}), "Only 2 of line 0 is left to refund."},
      {with(same, {Pick(1, 1e300)}), "Only 1 of line 1 is left to refund."},
      {with([](TRefundRequest& r) { r.whole_sale = false; }),
       "Choose at least one line to refund."},
      // The lines before the form.
      {with([](TRefundRequest& r) { r.reason = ""; }, {Pick(0, 3)}),
       "Only 2 of line 0 is left to refund."},
      {with([](TRefundRequest& r) { r.reason = " \n "; }),
       "Please give a reason for the refund (1-200 characters)."},
      {with([&](TRefundRequest& r) { r.reason = long_reason; }),
       "Please give a reason for the refund (1-200 characters)."},
      {with([](TRefundRequest& r) {
         r.reason = "";
         r.method = "cheque";
       }),
       "Please give a reason for the refund (1-200 characters)."},
      {with([](TRefundRequest& r) {
         r.method = "cheque";
         r.mpesa_code = "";
       }),
       "Choose cash, M-Pesa or card for the refund."},
      {with([](TRefundRequest& r) { r.method = ""; }),
       "Choose cash, M-Pesa or card for the refund."},
      {with([](TRefundRequest& r) { r.method = "mpesa"; }), "Enter the M-Pesa code of the refund."},
      {with([](TRefundRequest& r) {
         r.method = "M-PESA";
         r.mpesa_code = " ab-1 ";
       }),
       "Enter the M-Pesa code of the refund."},
  };
  // All cases are checked against one snapshot of every table, so no refusal may leave any trace.
  const std::string before = DumpTables(store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto result = RecordRefund(store, c.request);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.message);
    EXPECT_EQ(DumpTables(store), before);
  }
  // A reason of exactly 200 characters (here, letters of two bytes) is taken.
  TRefundRequest longest = Request(receipt);
  longest.reason.clear();
  // 200 two-byte letters make 400 bytes, yet the reason is accepted: the limit counts characters,
  // not bytes.
  for (int i = 0; i < 200; ++i) longest.reason += "\xC3\xA9";
  EXPECT_TRUE(RecordRefund(store, longest).ok);
}

// What is left of a sale is read inside the write transaction: two refunds of its last line on
// two connections at once, and only one of them passes.
TEST_F(RefundTest, TwoConnectionsRefundingTheSameLineRefundItOnce) {
  const std::string receipt = Sell({Svc(braids, 1)}, {Prd(oil, 1)});
  // Two more stores on the same file, each with its own connection, race to refund the last oil.
  TSalonSpaDB first(folder.DatabasePath());
  TSalonSpaDB second(folder.DatabasePath());
  // The latch releases both threads together so their refunds overlap.
  std::latch start(2);
  TStoreResult<TCreditNoteRecord> results[2];
  auto refund = [&](TSalonSpaDB& connection, TStoreResult<TCreditNoteRecord>& result) {
    start.arrive_and_wait();
    result = RecordRefund(connection, Request(receipt, {Pick(1, 1)}));
  };
  std::thread a(refund, std::ref(first), std::ref(results[0]));
  std::thread b(refund, std::ref(second), std::ref(results[1]));
  a.join();
  b.join();

  EXPECT_EQ(results[0].ok + results[1].ok, 1);
  const auto& refused = results[0].ok ? results[1] : results[0];
  // The refused refund saw 0 left, so it read the line only after the other refund had committed.
  EXPECT_EQ(refused.error, "Only 0 of line 1 is left to refund.");
  EXPECT_DOUBLE_EQ(Stock(), 10);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM credit_notes;"), 1);
}

TEST_F(RefundTest, LoadCreditNoteByNumberOrIdWithItsLines) {
  const std::string receipt = Sell({Svc(braids, 2)}, {Prd(oil, 1)});
  // The product is picked before the service; the note still lists its lines in receipt order.
  Refund(Request(receipt, {Pick(1, 1), Pick(0, 1)}));
  // The number, the lower-cased number with a leading space and the id 1 all find the same note.
  for (const std::string& key :
       {CreditNoteNo(1), " " + LowerAscii(CreditNoteNo(1)), std::string("1")}) {
    SCOPED_TRACE(key);
    std::optional<TCreditNoteRecord> note = LoadCreditNote(store, key);
    ASSERT_TRUE(note);
    ASSERT_EQ(note->lines.size(), 2u);  // in receipt order, whatever order they were asked in
    EXPECT_EQ(note->lines[0].index, 0);
    EXPECT_EQ(note->lines[0].name, "Box Braids");
    EXPECT_DOUBLE_EQ(note->lines[0].amount_kes, 1500);
    EXPECT_EQ(note->lines[1].kind, "product");
    EXPECT_DOUBLE_EQ(note->lines[1].qty, 1);
  }
  EXPECT_FALSE(LoadCreditNote(store, ""));
  // There is no note with id 2, and a sale's receipt number is not a credit note.
  EXPECT_FALSE(LoadCreditNote(store, "2"));
  EXPECT_FALSE(LoadCreditNote(store, receipt));
}

// A refund of commission already paid takes the balance below zero; the next voucher takes in
// the reversal and the tips, and may pay the tips alone.
TEST_F(RefundTest, PayoutsAfterARefundTakeInReversalsAndTips) {
  const std::string receipt = Sell({Svc(braids, 1)});  // 600 earned
  ASSERT_TRUE(RecordPayout(store, {amina, 600, "", "", ""}).ok);
  // Refunding the sale reverses 600 that was already paid out, so the balance due goes from 0 to
  // −600.
  Refund(Request(receipt));
  EXPECT_DOUBLE_EQ(LoadStylist(store, amina)->balance_due_kes, -600);

  auto refused = RecordPayout(store, {amina, 100, "", "", ""});
  EXPECT_EQ(refused.error,
            "COMMISSION SHIELD: Payout (KES 100.00) exceeds Amina's balance due (-KES 600.00).");
  // An amount of zero is refused while no tips are owed.
  EXPECT_EQ(RecordPayout(store, {amina, 0, "", "", ""}).error,
            "Payout amount must be greater than KES 0.00.");

  // A house sale with tips for Amina (two) and Baraka (one): no commission, tips owed.
  TSaleRequest tipped = SaleOf({Svc(braids, 1)}, {}, 0);
  // Amina's two tips add up to 150 + 100.5 = 250.5.
  tipped.tips = {{amina, 150}, {amina, 100.5}, {baraka, 70}};
  MustSell(store, tipped);
  EXPECT_DOUBLE_EQ(LoadStylist(store, amina)->tips_owed_kes, 250.5);
  const std::string before = DumpTables(store);
  // While the balance is negative, both a negative amount and a positive one are refused, and
  // neither writes anything.
  EXPECT_FALSE(RecordPayout(store, {amina, -5, "", "", ""}).ok);
  EXPECT_FALSE(RecordPayout(store, {amina, 10, "", "", ""}).ok);
  EXPECT_EQ(DumpTables(store), before);

  // A zero payout with tips owed pays the tips alone, 250.5, and leaves the balance at −600.
  auto tips = RecordPayout(store, {amina, 0, "Cash", "", ""});
  ASSERT_TRUE(tips.ok) << tips.error;
  EXPECT_DOUBLE_EQ(tips.record.amount_kes, 0);
  EXPECT_DOUBLE_EQ(tips.record.tips_kes, 250.5);
  EXPECT_DOUBLE_EQ(tips.record.balance_after_kes, -600);
  // Three entries are settled: the −600 reversal and Amina's two tips, but not Baraka's.
  ASSERT_EQ(tips.record.settled.size(), 3u);
  EXPECT_EQ(tips.record.settled[0].kind, "reversal");
  EXPECT_EQ(tips.record.settled[0].document_no, CreditNoteNo(1));
  EXPECT_DOUBLE_EQ(tips.record.settled[0].amount_kes, -600);
  EXPECT_EQ(tips.record.settled[1].kind, "tip");
  EXPECT_EQ(LoadPayout(store, tips.record.voucher_no)->settled.size(), 3u);
  EXPECT_DOUBLE_EQ(LoadStylist(store, amina)->tips_owed_kes, 0);
  EXPECT_DOUBLE_EQ(LoadStylist(store, baraka)->tips_owed_kes, 70);     // not Amina's to take
  EXPECT_DOUBLE_EQ(LoadStylist(store, amina)->balance_due_kes, -600);  // tips are no commission
  // Nothing is owed now: a payout of nothing is refused again.
  EXPECT_EQ(RecordPayout(store, {amina, 0, "", "", ""}).error,
            "Payout amount must be greater than KES 0.00.");

  // New work covers the refund first; a payout then takes in nothing old.
  Sell({Svc(braids, 2)});  // 1,200 earned
  // 1,200 newly earned less the 600 still owed leaves 600 due.
  EXPECT_DOUBLE_EQ(LoadStylist(store, amina)->balance_due_kes, 600);
  auto next = RecordPayout(store, {amina, 600, "", "", ""});
  ASSERT_TRUE(next.ok) << next.error;
  EXPECT_DOUBLE_EQ(next.record.tips_kes, 0);
  // The reversal and the tips were already settled by the tips voucher, so this payout takes in
  // nothing old.
  EXPECT_TRUE(next.record.settled.empty());
  EXPECT_DOUBLE_EQ(next.record.balance_after_kes, 0);
}

}  // namespace
}  // namespace tavora
