// POST /api/refund through the real server: credit notes and their documents, the receipt's
// refund lines, refusals, who may refund, the dashboard's net takings and the vouchers after a
// refund.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/text.h"
#include "documents/thermal.h"
#include "store/daily_figures.h"
#include "support/json_post.h"
#include "support/salon_fixture.h"
#include "support/staff_accounts.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::DumpTables;
using testing::PostJson;
using testing::SignInAs;
using testing::TRunningServer;
using testing::WriteStaffAccounts;
using OrderedJson = nlohmann::ordered_json;

// Formats a document number as prefix, current year and a four-digit zero-padded count, so 1 with
// "CRN" gives "CRN-<year>-0001"; the tests use it to predict credit note numbers without fixing
// the year.
std::string Numbered(const char* prefix, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s-%s-%.4d", prefix, CurrentYear().c_str(), n);
  return buf;
}

// ordered_json keeps members in the order the server wrote them, so comparing this vector checks
// both which members an answer has and their order.
std::vector<std::string> MemberNames(const OrderedJson& object) {
  std::vector<std::string> names;
  for (auto it = object.begin(); it != object.end(); ++it) names.push_back(it.key());
  return names;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A label and value line of the 80 mm roll.
std::string LabelLine(const std::string& label, const std::string& value) {
  // Goes through the documents code so the expected roll lines get the same padding as the
  // server's, rather than hard-coded spacing.
  return documents::LabelValueLine(label, value);
}

// Otieno (40 %), Skin Fade at 800, Argan Oil at 750 with 10 on the shelf.
class RefundRoutesTest : public ::testing::Test {
 protected:
  // A fresh store per test, so the stylist, service and product each get id 1, which every request
  // body below relies on; ASSERT stops the test if any of them is refused.
  void SetUp() override {
    ASSERT_EQ(Post("/api/stylist", R"({"stylistName":"Otieno","commissionPct":40})").status, 200);
    ASSERT_EQ(Post("/api/service", R"({"serviceName":"Skin Fade","priceKES":800})").status, 200);
    ASSERT_EQ(
        Post("/api/product", R"({"productName":"Argan Oil","sellingPriceKES":750,"stockQty":10})")
            .status,
        200);
  }
  testing::TPostAnswer Post(const std::string& path, const std::string& body) {
    return PostJson(server_, path, body);
  }
  // Only EXPECTs the 200, so a wrong status is reported along with the path and body before
  // parsing is tried.
  OrderedJson Get(const std::string& path) {
    auto res = server_.Client().Get(path);
    EXPECT_EQ(res->status, 200) << path << " " << res->body;
    return OrderedJson::parse(res->body);
  }
  // Returns the new receipt number, which later refunds and views look up.
  std::string Sell(const std::string& body) {
    auto answer = Post("/api/sale", body);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return OrderedJson::parse(answer.body)["receiptNo"];
  }
  OrderedJson Refund(const OrderedJson& body) {
    auto answer = Post("/api/refund", body.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return OrderedJson::parse(answer.body);
  }
  // Only one product exists, so this single-value query is the Argan Oil shelf count.
  double Stock() { return server_.Store().QueryDouble("SELECT stock_qty FROM products;"); }

  TRunningServer server_;
};

TEST_F(RefundRoutesTest, ACreditNoteIsAnsweredShownAgainAndListedOnTheReceipt) {
  const std::string receipt = Sell(
      R"({"stylistId":1,"services":[{"serviceId":1}],"products":[{"productId":1,"qty":2}],
          "paymentMethod":"Cash","cashAmountKES":2500})");
  ASSERT_EQ(Stock(), 8);
  // The receipt number is sent in lower case to show the lookup ignores case; the reason carries
  // angle brackets to check HTML escaping.
  OrderedJson first = Refund({{"receiptNo", LowerAscii(receipt)},
                              {"lines", {{{"index", 1}, {"quantity", 1}}}},
                              {"reason", "Wrong <oil>"},
                              {"method", "cash"}});
  // The refund answer differs from the view answer below: it has refundedKES where the view has
  // receiptNo.
  EXPECT_EQ(MemberNames(first), (std::vector<std::string>{"ok", "creditNoteNo", "refundedKES",
                                                          "receiptHTML", "thermal80mm"}));
  EXPECT_EQ(first["creditNoteNo"], Numbered("CRN", 1));
  EXPECT_EQ(first["refundedKES"], 750.0);
  const std::string html = first["receiptHTML"];
  EXPECT_TRUE(Has(html, "CREDIT NOTE")) << html;
  EXPECT_TRUE(Has(html, Numbered("CRN", 1)));
  EXPECT_TRUE(Has(html, "<strong>Original Receipt:</strong> " + receipt));
  EXPECT_TRUE(Has(html, "Wrong &lt;oil&gt;"));
  EXPECT_TRUE(Has(html, "Returned to shelf"));
  const std::string thermal = first["thermal80mm"];
  // The reason is escaped in the HTML but printed raw on the thermal roll, and every roll line
  // ends in CRLF.
  for (const std::string& line :
       {LabelLine("Credit Note No:", Numbered("CRN", 1)), LabelLine("Receipt No:", receipt),
        LabelLine("1x Argan Oil [RTL]", "750.00"), LabelLine("TOTAL REFUNDED:", "KES 750.00"),
        LabelLine("Refund Mode:", "Cash"), std::string("Reason: Wrong <oil>")})
    EXPECT_TRUE(Has(thermal, line + "\r\n")) << line << "\n" << thermal;
  // Refunding one bottle puts it back on the shelf, 8 to 9.
  EXPECT_EQ(Stock(), 9);

  // The rest, by M-Pesa: the service and the other bottle.
  OrderedJson rest = Refund({{"receiptNo", receipt},
                             {"reason", "Same-day void"},
                             {"method", "mpesa"},
                             {"mpesaCode", "qk12ab34cd"}});
  // Without "lines" the refund takes everything still unrefunded: the 800 fade plus the remaining
  // 750 bottle, 1550.
  EXPECT_EQ(rest["creditNoteNo"], Numbered("CRN", 2));
  EXPECT_EQ(rest["refundedKES"], 1550.0);
  // The M-Pesa code was sent in lower case and is printed upper-cased.
  EXPECT_TRUE(Has(rest["thermal80mm"].get<std::string>(), LabelLine("M-Pesa Ref:", "QK12AB34CD")));
  EXPECT_EQ(Stock(), 10);

  // Each credit note is shown again by its number, in any case.
  for (const std::string& no : {Numbered("CRN", 1), LowerAscii(Numbered("CRN", 1))}) {
    OrderedJson view = Get("/api/receipt-view?no=" + no);
    EXPECT_EQ(MemberNames(view), (std::vector<std::string>{"ok", "creditNoteNo", "receiptNo",
                                                           "receiptHTML", "thermal80mm"}));
    EXPECT_EQ(view["creditNoteNo"], Numbered("CRN", 1));
    EXPECT_EQ(view["receiptNo"], receipt);
    // A view returns the same documents that were produced when the refund was made.
    EXPECT_EQ(view["receiptHTML"], first["receiptHTML"]);
    EXPECT_EQ(view["thermal80mm"], first["thermal80mm"]);
  }
  // The sale stays, its receipt lists both credit notes, in both forms.
  OrderedJson sale = Get("/api/receipt-view?no=" + receipt);
  EXPECT_EQ(sale["receiptNo"], receipt);
  const std::string first_line = "REFUNDED " + Numbered("CRN", 1) + " KES 750.00";
  const std::string second_line = "REFUNDED " + Numbered("CRN", 2) + " KES 1,550.00";
  // Both the HTML and the roll list the credit notes in the order they were made, with thousands
  // separators on 1,550.
  for (const char* form : {"receiptHTML", "thermal80mm"}) {
    const std::string text = sale[form];
    SCOPED_TRACE(form);
    ASSERT_TRUE(Has(text, first_line)) << text;
    ASSERT_TRUE(Has(text, second_line));
    EXPECT_LT(text.find(first_line), text.find(second_line));
  }
  // On the roll the two refund lines are adjacent, each on its own CRLF-ended line.
  EXPECT_TRUE(Has(sale["thermal80mm"].get<std::string>(),
                  "\r\n" + first_line + "\r\n" + second_line + "\r\n"));
  EXPECT_EQ(Get("/api/receipt-view?id=1")["receiptNo"], receipt);  // an id is a sale's
  // Refunds add credit notes but no rows to the sales table.
  EXPECT_EQ(server_.Store().QueryInt("SELECT COUNT(*) FROM sales;"), 1);
  // An unknown credit note number is a 404, not a 400.
  EXPECT_EQ(server_.Client().Get("/api/receipt-view?no=CRN-1999-0001")->status, 404);

  // The credit note records who refunded it ("Shop" with staff access off).
  EXPECT_EQ(server_.Store().QueryInt(
                "SELECT COUNT(*) FROM credit_notes WHERE author = 'Shop' AND reason = 'Same-day "
                "void' AND method = 'mpesa' AND restock = 1;"),
            1);
}

TEST_F(RefundRoutesTest, RefusalsAnswer400AndWriteNothing) {
  const std::string receipt = Sell(
      R"({"services":[{"serviceId":1}],"products":[{"productId":1,"qty":2}],"cashAmountKES":2300})");
  const std::string done = Sell(R"({"services":[{"serviceId":1}],"cashAmountKES":800})");
  Refund({{"receiptNo", done}, {"reason", "Void"}, {"method", "card"}});
  const std::string crn = Numbered("CRN", 1);

  // Builds a valid refund of the working receipt and appends extra members, so each case differs
  // from an accepted body only in its lines.
  auto body = [&](const std::string& members) {
    return R"({"receiptNo":")" + receipt + R"(","reason":"Spilt","method":"cash")" +
           (members.empty() ? "" : "," + members) + "}";
  };
  const std::string quantity_message = "The quantity to refund must be a whole number from 1 up.";
  // Each case is sent as is and must get a 400 with exactly this error text. The cases show an
  // index is echoed as sent, 2.0 as 2 and 1e300 as 1e+300, and a missing index as "?". Quantities
  // given as strings are read as numbers, and repeated lines for one index add up, 1 + 2 against
  // the 2 left. The "done" receipt is refused as having nothing left before its bad index 9 is
  // looked at.
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {"", "Invalid refund details."},
      {"[1]", "Invalid refund details."},
      {"{\"receiptNo\":", "The request body is not valid JSON."},
      {R"({"receiptNo":"SLN-1999-0001","reason":"x","method":"cash"})",
       "Receipt SLN-1999-0001 was not found."},
      {R"({"receiptNo":")" + crn + R"(","reason":"x","method":"cash"})",
       "A credit note cannot be refunded."},
      {R"({"receiptNo":")" + done + R"(","lines":[{"index":9}]})",
       "Nothing is left to refund on this receipt."},
      {body(R"("lines":[{"index":2}])"), "Line 2 is not on this receipt."},
      {body(R"("lines":[{"index":1.5}])"), "Line 1.5 is not on this receipt."},
      {body(R"("lines":[{"index":-1,"quantity":1}])"), "Line -1 is not on this receipt."},
      {body(R"("lines":[{"index":"x"}])"), "Line x is not on this receipt."},
      {body(R"("lines":[{"index":2.0}])"), "Line 2 is not on this receipt."},
      {body(R"("lines":[{"index":1e300}])"), "Line 1e+300 is not on this receipt."},
      {body(R"("lines":[{"index":true}])"), "Line true is not on this receipt."},
      {body(R"("lines":[{"quantity":1}])"), "Line ? is not on this receipt."},
      {body(R"("lines":[3])"), "Line ? is not on this receipt."},
      {body(R"("lines":[{"index":0,"quantity":0}])"), quantity_message},
      {body(R"("lines":[{"index":0,"quantity":-1}])"), quantity_message},
      {body(R"("lines":[{"index":1,"quantity":1.5}])"), quantity_message},
      {body(R"("lines":[{"index":1,"quantity":"two"}])"), quantity_message},
      {body(R"("lines":[{"index":1,"quantity":true}])"), quantity_message},
      {body(R"("lines":[{"index":1,"quantity":"3"}])"), "Only 2 of line 1 is left to refund."},
      {body(R"("lines":[{"index":"0","quantity":2}])"), "Only 1 of line 0 is left to refund."},
      {body(R"("lines":[{"index":1,"quantity":1},{"index":1,"quantity":2}])"),
       "Only 2 of line 1 is left to refund."},
      {body(R"("lines":[])"), "Choose at least one line to refund."},
      {body(R"("lines":"all")"), "Choose at least one line to refund."},
      {R"({"receiptNo":")" + receipt + R"(","method":"cash"})",
       "Please give a reason for the refund (1-200 characters)."},
      {R"({"receiptNo":")" + receipt + R"(","method":"cash","reason":")" + std::string(201, 'r') +
           "\"}",
       "Please give a reason for the refund (1-200 characters)."},
      {R"({"receiptNo":")" + receipt + R"(","reason":"x"})",
       "Choose cash, M-Pesa or card for the refund."},
      {R"({"receiptNo":")" + receipt + R"(","reason":"x","method":"voucher"})",
       "Choose cash, M-Pesa or card for the refund."},
      {R"({"receiptNo":")" + receipt + R"(","reason":"x","method":"mpesa"})",
       "Enter the M-Pesa code of the refund."},
      {R"({"receiptNo":")" + std::string(201, 'S') + R"(","reason":"x","method":"cash"})",
       "Receipt number is too long (at most 200 characters)."},
  };
  // Snapshot of every table, so the comparison after the loop proves none of the refusals wrote
  // anything.
  const std::string before = DumpTables(server_.Store());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto answer = Post("/api/refund", c.body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body, OrderedJson({{"ok", false}, {"error", c.error}}).dump());
  }
  EXPECT_EQ(DumpTables(server_.Store()), before);
  // Numbers sent as texts are read as numbers.
  EXPECT_EQ(
      Refund(OrderedJson::parse(body(R"("lines":[{"index":"1","quantity":"2"}])")))["refundedKES"],
      1500.0);
}

TEST_F(RefundRoutesTest, OwnersAndManagersMayRefundOthersGetTheRefusal) {
  std::vector<std::string> receipts;
  for (int i = 0; i < 3; ++i)
    receipts.push_back(Sell(R"({"services":[{"serviceId":1}],"cashAmountKES":800})"));
  // From here requests need a signed-in role; without a token the answer is 401 rather than the
  // role refusal.
  WriteStaffAccounts(server_);
  const std::string refused =
      R"({"ok":false,"rbacDenied":true,"error":"Your role may not refund sales."})";
  struct Case {
    const char* user;
    int status;
    const char* author;  // of the credit note, when refunded
  } cases[] = {
      {"usr-cashier", 403, nullptr},
      {"usr-accountant", 403, nullptr},
      {"usr-viewer", 403, nullptr},
      {"usr-custom", 403, nullptr},
      {"", 401, nullptr},
      {"usr-admin", 200, "Admin / Owner"},
      {"usr-manager", 200, "manager"},
  };
  // Moves to the next receipt only after a successful refund, so each refused role is tried on a
  // receipt that is still refundable.
  size_t next = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    // *c.user is false only for the empty user name, which is sent with an empty token.
    const std::string token = *c.user ? SignInAs(server_, c.user) : "";
    if (*c.user) ASSERT_FALSE(token.empty());
    const std::string receipt = receipts[next];
    auto res = server_.Client().Post(
        "/api/refund", httplib::Headers{{"X-Tavora-Token", token}},
        OrderedJson({{"receiptNo", receipt}, {"reason", "Left early"}, {"method", "cash"}}).dump(),
        "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << res->body;
    // A role refusal has its own body, with rbacDenied, unlike the 400 refusals.
    if (c.status == 403) EXPECT_EQ(res->body, refused);
    if (c.status != 200) continue;
    ++next;
    // The credit note's author is the signed-in user's display name, checked per receipt.
    SQLite::Statement q(server_.Store().Connection(),
                        "SELECT author FROM credit_notes WHERE receipt_no = :rn;");
    q.bind(":rn", receipt);
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString(), c.author);
  }
  // Only the admin and the manager refunds went through.
  EXPECT_EQ(server_.Store().QueryInt("SELECT COUNT(*) FROM credit_notes;"), 2);
}

// A refund counts on the day it is made, by the way the money left the till.
TEST_F(RefundRoutesTest, TheDashboardIsNetOfRefundsByMethod) {
  // Gross: cash 2 x 800 = 1600, M-Pesa 800, card 2 x 750 = 1500, 3900 in all.
  const std::string cash = Sell(R"({"services":[{"serviceId":1,"qty":2}],"cashAmountKES":2000})");
  const std::string mpesa =
      Sell(R"({"services":[{"serviceId":1}],"mpesaAmountKES":800,"mpesaRef":"QAB1C2D3E4"})");
  const std::string card = Sell(R"({"products":[{"productId":1,"qty":2}],"cardAmountKES":1500})");
  // The card sale was made three days ago.
  server_.Store().Connection().exec("UPDATE sales SET sale_date = '" +
                                    DateDaysBefore(TodayDate(), 3) + "' WHERE id = 3;");
  // The card sale is now three days old, so today's revenue is 1600 + 800 = 2400.
  const OrderedJson gross = Get("/api/state")["kpis"];
  EXPECT_EQ(gross["totalRevenueKES"], 3900.0);
  EXPECT_EQ(gross["todayRevenueKES"], 2400.0);
  EXPECT_EQ(gross["cashTotalKES"], 1600.0);

  Refund({{"receiptNo", cash},
          {"lines", {{{"index", 0}, {"quantity", 1}}}},
          {"reason", "r"},
          {"method", "cash"}});
  Refund({{"receiptNo", mpesa}, {"reason", "r"}, {"method", "mpesa"}, {"mpesaCode", "QRF1234567"}});
  Refund({{"receiptNo", card},
          {"lines", {{{"index", 0}, {"quantity", 1}}}},
          {"reason", "r"},
          {"method", "card"}});
  // The card sale's second bottle goes back in cash, so it comes off the cash total, not the card
  // total.
  Refund({{"receiptNo", card}, {"reason", "r"}, {"method", "cash"}});  // the other bottle, in cash

  const OrderedJson net = Get("/api/state")["kpis"];
  // Refunds total 800 + 800 + 750 + 750 = 3100, all made today, so today's figure goes to -700.
  EXPECT_EQ(net["totalRevenueKES"], 3900.0 - 3100.0);
  EXPECT_EQ(net["todayRevenueKES"], 2400.0 - 3100.0);  // today's sales less today's refunds
  // 1600 - 800 - 750 leaves 50 in cash; M-Pesa's 800 is fully refunded; card keeps 1500 - 750.
  EXPECT_EQ(net["cashTotalKES"], 1600.0 - 800.0 - 750.0);
  EXPECT_EQ(net["mpesaTotalKES"], 0.0);
  EXPECT_EQ(net["cardTotalKES"], 1500.0 - 750.0);
  // The sale's own day keeps its gross.
  const OrderedJson days = Get("/api/figures/daily?days=4");
  // Entry 0 of the four-day figures equals the card sale's 1500, so refunds made today do not
  // lower that earlier day.
  EXPECT_EQ(days[0]["totalKES"], 1500.0);
}

// A refund of work already paid takes the balance below zero; the next voucher shows the
// reversal and pays the tips owed, alone when there is no commission to pay.
TEST_F(RefundRoutesTest, AVoucherAfterARefundShowsTheReversalAndTheTips) {
  // Two fades, 1600, at 40 % give 640 commission, and the payout of 640 brings the balance to 0.
  const std::string receipt =
      Sell(R"({"stylistId":1,"services":[{"serviceId":1,"qty":2}],"cashAmountKES":1600})");
  ASSERT_EQ(Post("/api/commission-payout", R"({"stylistId":1,"amountKES":640})").status, 200);
  // Refunding one fade reverses 40 % of 800, so the balance falls to -320.
  Refund({{"receiptNo", receipt},
          {"lines", {{{"index", 0}, {"quantity", 1}}}},
          {"reason", "Uneven fade"},
          {"method", "cash"}});
  OrderedJson stylist = Get("/api/state")["stylists"][0];
  EXPECT_EQ(stylist["balanceDueKES"], -320.0);

  // A payout above a negative balance is refused, and a zero payout is refused while no tips are
  // owed.
  auto shield = Post("/api/commission-payout", R"({"stylistId":1,"amountKES":50})");
  EXPECT_EQ(shield.status, 400);
  EXPECT_EQ(
      shield.body,
      R"({"ok":false,"error":"COMMISSION SHIELD: Payout (KES 50.00) exceeds Otieno's balance due (-KES 320.00)."})");
  auto nothing = Post("/api/commission-payout", R"({"stylistId":1,"amountKES":0})");
  EXPECT_EQ(nothing.body, R"({"ok":false,"error":"Payout amount must be greater than KES 0.00."})");

  // A house sale with a tip for Otieno: no commission, a tip owed.
  Sell(R"({"services":[{"serviceId":1}],"tips":[{"stylistId":1,"amountKES":200}],
           "cashAmountKES":1000})");
  // A sale with no stylist earns no commission, so the balance stays -320; the tip is tracked
  // apart as owed.
  EXPECT_EQ(Get("/api/state")["stylists"][0]["balanceDueKES"], -320.0);
  EXPECT_EQ(Get("/api/state")["stylists"][0]["tipsOwedKES"], 200.0);
  // With tips owed, a zero commission payout is accepted and hands over just the tips, leaving the
  // balance at -320.
  auto tips = Post("/api/commission-payout", R"({"stylistId":1,"amountKES":0})");
  ASSERT_EQ(tips.status, 200) << tips.body;
  OrderedJson payout = OrderedJson::parse(tips.body);
  EXPECT_EQ(payout["amountKES"], 0.0);
  EXPECT_EQ(payout["balanceAfterKES"], -320.0);
  const std::string voucher = payout["voucherHTML"];
  EXPECT_TRUE(Has(voucher, "Tips: KES 200.00")) << voucher;
  EXPECT_TRUE(Has(voucher, "Refund reversals (" + Numbered("CRN", 1) + "): -KES 320.00"));
  // The amount in words is the 200 of tips, the only money paid out.
  EXPECT_TRUE(Has(voucher, "Kenya Shillings Two Hundred Only"));  // what the stylist is handed
  EXPECT_EQ(Get("/api/payout-view?no=" + payout["voucherNo"].get<std::string>())["voucherHTML"],
            voucher);
  const OrderedJson state = Get("/api/state");
  // The newest payout comes first in the list, and paying it clears the tips owed.
  EXPECT_EQ(state["payouts"][0]["tipsKES"], 200.0);
  EXPECT_EQ(state["stylists"][0]["tipsOwedKES"], 0.0);
  // The first voucher took in nothing and shows neither line.
  const std::string earlier = Get("/api/payout-view?id=1")["voucherHTML"];
  EXPECT_FALSE(Has(earlier, "Tips:"));
  EXPECT_FALSE(Has(earlier, "Refund reversals"));
}

}  // namespace
}  // namespace tavora
