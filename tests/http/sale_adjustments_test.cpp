// Checkout with changed prices, bill discounts, tips and team-split lines through the real
// server: what is charged, who earns what (to the cent), who may do it, and what is refused.
#include <gtest/gtest.h>

#include "common/json_read.h"
#include "support/json_post.h"
#include "support/staff_accounts.h"
#include "support/table_rows.h"

namespace tavora {
namespace {

using testing::PostJson;
using testing::SignInAs;
using testing::TableRows;
using testing::TRunningServer;
using testing::WriteStaffAccounts;

// Builds a checkout line that names a catalogue service by id only; each test adds shares, a price
// or a reason to it as it needs.
Json Line(int service_id) {
  return {{"serviceId", service_id}};
}

// Gives each checkout test its own running server, seeded in SetUp, and reaches it only through
// Sell, Stylist and Rows.
class SaleAdjustmentsTest : public ::testing::Test {
 protected:
  // The seeds go through the public routes on an empty store, so their ids follow posting order;
  // the trailing numbers are the ids the tests rely on, and Oil becomes product 1.
  void SetUp() override {
    PostJson(server_, "/api/stylist", R"({"name":"Achieng","commissionPct":40})");  // 1
    PostJson(server_, "/api/stylist", R"({"name":"Brenda","commissionPct":40})");   // 2
    PostJson(server_, "/api/stylist", R"({"name":"Chebet","commissionPct":35})");   // 3
    PostJson(server_, "/api/service", R"({"name":"Knotless Braids","price":1000})");  // 1
    PostJson(server_, "/api/service", R"({"name":"Wash","price":500})");               // 2
    PostJson(server_, "/api/product", R"({"name":"Oil","sellingPriceKES":300,"stockQty":5})");
  }
  // Starts from a valid cash sale of one braids line credited to stylist 1. Json::update replaces
  // top-level members, so an extra "services" swaps out the whole default list rather than adding
  // to it. The query carries a session token for tests that sign in.
  testing::TPostAnswer Sell(const Json& extra, const std::string& query = "") {
    Json body = {{"stylistId", 1}, {"services", Json::array({Line(1)})}, {"paymentMethod", "Cash"}};
    body.update(extra);
    return PostJson(server_, "/api/sale" + query, body.dump());
  }
  // Reads the stylist's totals from the /api/state snapshot, which holds the figures a client
  // sees. An unknown id records a failure and yields an empty object, so the caller's comparison
  // fails too.
  Json Stylist(int id) {
    const Json state = ParseJsonOrDiscarded(server_.Client().Get("/api/state")->body);
    for (const Json& stylist : state["stylists"])
      if (stylist["id"] == id) return stylist;
    ADD_FAILURE() << "no stylist " << id;
    return Json::object();
  }
  // Dumps a whole table as text so that a before-and-after comparison can prove nothing was
  // written.
  std::string Rows(const char* table) { return TableRows(server_.Store(), table); }

  TRunningServer server_;
};

TEST_F(SaleAdjustmentsTest, ThreeBraidersShareALineAndTheirPartsSumToTheCent) {
  // KES 1,000 at 40%, 40% and 35% with shares 34/33/33: 136 + 132 + 115.50 = 383.50.
  Json line = Line(1);
  line["stylists"] = Json::array({{{"stylistId", 1}, {"sharePct", 34}},
                                  {{"stylistId", 2}, {"sharePct", 33}},
                                  {{"stylistId", 3}, {"sharePct", 33}}});
  // The sale has the shared braids line plus a wash, and the wash goes to the sale's own stylist,
  // Achieng, at 40% of 500.
  auto sold = Sell({{"services", Json::array({line, Line(2)})}});
  ASSERT_EQ(sold.status, 200) << sold.body;
  const Json sale = ParseJsonOrDiscarded(sold.body);
  EXPECT_EQ(sale["totalAmountKES"], 1500.0);
  EXPECT_EQ(sale["commissionKES"], 200.0);  // the wash, Achieng's alone
  // Achieng's 336 is her 136 share of the braids plus the whole 200 from the wash. The shared
  // line's commission reaches the stylists even though the sale's commissionKES shows only the
  // wash.
  EXPECT_EQ(Stylist(1)["earnedCommissionKES"], 336.0);
  EXPECT_EQ(Stylist(2)["earnedCommissionKES"], 132.0);
  EXPECT_EQ(Stylist(3)["earnedCommissionKES"], 115.5);

  // Thirds that do not divide: 33/33/34 of KES 1,000 at 40% over a 100-cent bill discount.
  Json thirds = Line(1);
  thirds["stylists"] = Json::array({{{"stylistId", 2}, {"sharePct", 33}},
                                    {{"stylistId", 3}, {"sharePct", 33}},
                                    {{"stylistId", 1}, {"sharePct", 34}}});
  // A flat KES 1 discount on the single 1,000 line leaves 999 to share.
  ASSERT_EQ(Sell({{"services", Json::array({thirds})},
                  {"discount", {{"amountKES", 1}, {"reason", "Loyalty"}}}}).status,
            200);
  // 999 charged: 131.868 + 115.3845 + 135.864 = 383.1165, so 383.12 in all; rounded down the
  // parts make 383.10, and the two cents left go to the largest remainders, Brenda's and Chebet's.
  EXPECT_EQ(Stylist(2)["earnedCommissionKES"], 132.0 + 131.87);
  EXPECT_EQ(Stylist(3)["earnedCommissionKES"], 115.5 + 115.39);
  // Achieng's remainder, 0.004, is the smallest of the three, so she keeps the rounded-down
  // 135.86.
  EXPECT_EQ(Stylist(1)["earnedCommissionKES"], 336.0 + 135.86);
}

TEST_F(SaleAdjustmentsTest, SharesThatDoNotAddUpOrNameAStrangerAreRefusedAndNothingIsWritten) {
  // Each case pairs a share list with the refusal it must draw: shares summing to 99, fractions
  // that sum to 100, a share sent as the string "50", and an unknown stylist 99.
  struct {
    Json shares;
    const char* error;
  } cases[] = {
      {Json::array({{{"stylistId", 1}, {"sharePct", 50}}, {{"stylistId", 2}, {"sharePct", 49}}}),
       "The shares of a line must be whole numbers that add up to 100."},
      {Json::array({{{"stylistId", 1}, {"sharePct", 50.5}}, {{"stylistId", 2}, {"sharePct", 49.5}}}),
       "The shares of a line must be whole numbers that add up to 100."},
      {Json::array({{{"stylistId", 1}, {"sharePct", "50"}}, {{"stylistId", 2}, {"sharePct", 50}}}),
       "The shares of a line must be whole numbers that add up to 100."},
      {Json::array({{{"stylistId", 1}, {"sharePct", 50}}, {{"stylistId", 99}, {"sharePct", 50}}}),
       "Please select a valid stylist or barber."},
  };
  // Both tables are captured once before the loop, so the final comparison proves that none of the
  // four refusals left a sale or a ledger row.
  const std::string before = Rows("sales") + Rows("stylist_ledger");
  for (const auto& c : cases) {
    Json line = Line(1);
    line["stylists"] = c.shares;
    auto refused = Sell({{"services", Json::array({line})}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(ParseJsonOrDiscarded(refused.body)["error"], c.error) << c.shares.dump();
  }
  EXPECT_EQ(Rows("sales") + Rows("stylist_ledger"), before);
}

TEST_F(SaleAdjustmentsTest, PriceChangesAndDiscountsNeedAReasonAndAreTraced) {
  const char* kReason = "Please give a reason for the price change (1-200 characters).";
  Json cheaper = Line(1);
  cheaper["priceKES"] = 800;
  Json oil = {{"productId", 1}, {"qty", 1}, {"priceKES", 250}};
  // Every case raises the same error: an 800 braids price against the 1,000 catalogue price, a 250
  // oil price against 300, a discount with no reason, and a 201-character reason just past the
  // 1-200 limit.
  struct {
    const char* name;
    Json extra;
  } refused[] = {
      {"service price without a reason", {{"services", Json::array({cheaper})}}},
      {"product price without a reason", {{"products", Json::array({oil})}}},
      {"discount without a reason", {{"discount", {{"percent", 10}}}}},
      {"reason too long", {{"discount", {{"percent", 10}, {"reason", std::string(201, 'x')}}}}},
  };
  for (const auto& c : refused) {
    auto answer = Sell(c.extra);
    EXPECT_EQ(answer.status, 400) << c.name;
    EXPECT_EQ(ParseJsonOrDiscarded(answer.body)["error"], kReason) << c.name;
  }
  // An empty dump shows that no refused checkout wrote a sale.
  EXPECT_EQ(Rows("sales"), "");

  // A custom service has no catalogue price to differ from.
  EXPECT_EQ(Sell({{"services", Json::array({{{"customName", "Beads"}, {"priceKES", 150}}})}}).status,
            200);
  cheaper["reason"] = "Short hair";
  oil["reason"] = "Last bottle, dented";
  // The braids at 800 and the oil at 250 make 1,050 before the 10% discount.
  auto sold = Sell({{"services", Json::array({cheaper})},
                    {"products", Json::array({oil})},
                    {"discount", {{"percent", 10}, {"reason", "Birthday"}}}});
  ASSERT_EQ(sold.status, 200) << sold.body;
  const Json sale = ParseJsonOrDiscarded(sold.body);
  EXPECT_EQ(sale["totalAmountKES"], 945.0);  // 1,050 less 10%
  EXPECT_EQ(sale["discountKES"], 105.0);
  EXPECT_EQ(sale["commissionKES"], 288.0);  // 40% of the 720 charged for the braids
  EXPECT_NE(sale["receiptHTML"].get<std::string>().find(
                "<strong>Discount (Birthday):</strong> -KES 105.00"),
            std::string::npos);
  EXPECT_NE(sale["thermal80mm"].get<std::string>().find("Discount:"), std::string::npos);
  const std::string changes = Rows("price_changes");
  // Each adjustment is recorded with the item's name, its amount before and after, and the reason;
  // the bill discount is recorded as 1,050 before and 945 after.
  EXPECT_NE(changes.find("|0|Knotless Braids|1000.0|800.0|Short hair|"), std::string::npos) << changes;
  EXPECT_NE(changes.find("|1|Oil|300.0|250.0|Last bottle, dented|"), std::string::npos);
  EXPECT_NE(changes.find("|-1|Bill discount|1050.0|945.0|Birthday|"), std::string::npos);
}

TEST_F(SaleAdjustmentsTest, OnlyOwnersAndManagersMayChangePricesOrDiscount) {
  // Staff accounts are written first so that SignInAs can get a token for each role, and every
  // request below carries that token as _tvr_tok in the query.
  WriteStaffAccounts(server_);
  Json cheaper = Line(1);
  cheaper["priceKES"] = 800;
  cheaper["reason"] = "Short hair";
  struct {
    const char* user;
    int status;
  } cases[] = {{"usr-admin", 200}, {"usr-manager", 200}, {"usr-cashier", 403}};
  for (const auto& c : cases) {
    const std::string token = SignInAs(server_, c.user);
    auto changed = Sell({{"services", Json::array({cheaper})}}, "?_tvr_tok=" + token);
    EXPECT_EQ(changed.status, c.status) << c.user;
    auto discounted = Sell({{"discount", {{"amountKES", 50}, {"reason", "Regular"}}}},
                           "?_tvr_tok=" + token);
    EXPECT_EQ(discounted.status, c.status) << c.user;
    // A cashier's refusal carries rbacDenied alongside the error text.
    if (c.status == 403)
      EXPECT_EQ(discounted.body,
                R"({"ok":false,"rbacDenied":true,"error":"Your role may not change prices or give discounts."})");
    // The catalogue's price needs no permission.
    EXPECT_EQ(Sell(Json::object(), "?_tvr_tok=" + token).status, 200) << c.user;
  }
}

TEST_F(SaleAdjustmentsTest, TipsAreNotRevenueButTheTenderMustCoverThem) {
  const Json tips = Json::array({{{"stylistId", 2}, {"amountKES", 150}},
                                 {{"stylistId", 3}, {"amountKES", 50}}});
  // Tips of 150 and 50 ride on top of the 1,000 bill, so the tender must reach 1,200, and 1,100 is
  // refused.
  auto short_paid = Sell({{"tips", tips}, {"cashAmountKES", 1100}});
  EXPECT_EQ(short_paid.status, 400);
  EXPECT_EQ(ParseJsonOrDiscarded(short_paid.body)["error"],
            "UNDER-TENDER SHIELD: Payment tendered (KES 1,100.00) is less than total bill (KES "
            "1,200.00).");
  // A tip for stylist 9, who was never seeded, draws the same refusal as an unknown stylist on a
  // line.
  auto stranger = Sell({{"tips", Json::array({{{"stylistId", 9}, {"amountKES", 10}}})}});
  EXPECT_EQ(ParseJsonOrDiscarded(stranger.body)["error"], "Please select a valid stylist or barber.");

  auto sold = Sell({{"tips", tips}, {"cashAmountKES", 1500}});
  ASSERT_EQ(sold.status, 200) << sold.body;
  const Json sale = ParseJsonOrDiscarded(sold.body);
  EXPECT_EQ(sale["totalAmountKES"], 1000.0);
  EXPECT_EQ(sale["tipsKES"], 200.0);
  // 1,500 tendered, less the 1,000 bill and 200 of tips, leaves 300 change.
  EXPECT_EQ(sale["changeGivenKES"], 300.0);
  EXPECT_EQ(sale["commissionKES"], 400.0);  // on the bill alone
  EXPECT_NE(sale["receiptHTML"].get<std::string>().find("<strong>Tips:</strong> KES 200.00"),
            std::string::npos);
  EXPECT_EQ(Stylist(2)["tipsOwedKES"], 150.0);
  // Brenda is owed her tip but earns no commission, because the sale's line is credited to
  // Achieng.
  EXPECT_EQ(Stylist(2)["earnedCommissionKES"], 0.0);
  EXPECT_EQ(Stylist(3)["tipsOwedKES"], 50.0);
}

}  // namespace
}  // namespace tavora
