/*
 * Drives the salon's document routes through a running server: checkout answers, commission
 * payouts, receipt and voucher views, report previews and the report export to disk. SetUp posts a
 * stylist, a service and a product, and the test bodies then refer to each of them as id 1.
 * Responses are parsed as ordered JSON, so the tests check the order of members as well as their
 * values. SaleOf posts a checkout and returns its parsed answer, which the later views are
 * compared against.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TRunningServer;
using OrderedJson = nlohmann::ordered_json;

// With nlohmann::ordered_json, keys keep the order they were parsed in, so comparing this list
// also checks the response's member order.
std::vector<std::string> MemberNames(const OrderedJson& object) {
  std::vector<std::string> names;
  for (auto it = object.begin(); it != object.end(); ++it) names.push_back(it.key());
  return names;
}

class DocumentRoutesTest : public ::testing::Test {
 protected:
  // Posts a stylist on 40% commission, a service at 800, and a product at 750 with 10 in stock,
  // and the sale figures below rest on these prices. A failed ASSERT in SetUp stops the test
  // before its body runs.
  void SetUp() override {
    auto stylist = Post("/api/stylist", R"({"stylistName":"Otieno","commissionPct":40})");
    ASSERT_EQ(stylist->status, 200) << stylist->body;
    ASSERT_EQ(Post("/api/service", R"({"serviceName":"Skin Fade","priceKES":800})")->status, 200);
    ASSERT_EQ(
        Post("/api/product", R"({"productName":"Argan Oil","sellingPriceKES":750,"stockQty":10})")
            ->status,
        200);
  }
  httplib::Result Post(const std::string& path, const std::string& body) {
    return server_.Client().Post(path, body, "application/json");
  }
  httplib::Result Get(const std::string& path) { return server_.Client().Get(path); }
  // ASSERT_* can only be used in functions returning void, so a refused checkout is recorded with
  // EXPECT, and its error body is still parsed and returned.
  OrderedJson SaleOf(const std::string& body) {
    auto res = Post("/api/sale", body);
    EXPECT_EQ(res->status, 200) << res->body;
    return OrderedJson::parse(res->body);
  }

  TRunningServer server_;
};

// The service at 800 plus two oils at 750 gives 2300. The commission is 40% of the 800 service
// part only, which is 320, not 40% of the total. Cash of 2500 less 2300 leaves 200 change. The
// script tag in the client name must come back escaped in the receipt HTML.
TEST_F(DocumentRoutesTest, SaleAnswersRecordMembersAndBothReceipts) {
  OrderedJson sale = SaleOf(
      R"({"clientName":"<script>alert(1)</script>","stylistId":1,"services":[{"serviceId":1}],
          "products":[{"productId":1,"qty":2}],"paymentMethod":"Cash","cashAmountKES":2500})");
  EXPECT_EQ(
      MemberNames(sale),
      (std::vector<std::string>{"ok", "saleId", "receiptNo", "serviceAmountKES", "productAmountKES",
                                "totalAmountKES", "commissionPct", "commissionKES",
                                "changeGivenKES", "receiptHTML", "thermal80mm", "discountKES", "tipsKES"}));
  EXPECT_EQ(sale["totalAmountKES"], 2300.0);
  EXPECT_EQ(sale["commissionKES"], 320.0);
  EXPECT_EQ(sale["changeGivenKES"], 200.0);
  std::string html = sale["receiptHTML"];
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  std::string thermal = sale["thermal80mm"];
  EXPECT_NE(thermal.find("2x Argan Oil [RTL]"), std::string::npos);
  EXPECT_NE(thermal.find("CHANGE GIVEN:"), std::string::npos);
  EXPECT_FALSE(thermal.ends_with("\n"));
}

// Each body must be refused with 400 and an exact error text: an empty body, a non-object body, a
// checkout with nothing to sell, and a payout of 5 from a stylist who has earned nothing, so the
// balance due is 0.00.
TEST_F(DocumentRoutesTest, SaleAndPayoutRefusalsAndBadBodies) {
  struct Case {
    const char* path;
    const char* body;
    const char* answer;
  } cases[] = {
      {"/api/sale", "", R"({"ok":false,"error":"Invalid checkout details."})"},
      {"/api/sale", "[1]", R"({"ok":false,"error":"Invalid checkout details."})"},
      {"/api/sale", R"({"services":[]})",
       R"({"ok":false,"error":"Please select at least one salon service or retail product before checkout."})"},
      {"/api/commission-payout", "",
       R"({"ok":false,"error":"Invalid commission payout details."})"},
      {"/api/commission-payout", R"({"stylistId":1,"amount":5})",
       R"({"ok":false,"error":"COMMISSION SHIELD: Payout (KES 5.00) exceeds Otieno's balance due (KES 0.00)."})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body);
    auto res = Post(c.path, c.body);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body, c.answer);
  }
}

// The 800 service sale earns 40%, which is 320. The payout body carries both amount 500 and
// amountKES 320, and the answer pays 320 with a balance after of 0. The payment reference must be
// escaped in the voucher HTML.
TEST_F(DocumentRoutesTest, PayoutAnswersVoucherAndViewFindsItAgain) {
  SaleOf(R"({"stylistId":1,"serviceId":1,"cashAmountKES":800})");  // earns 320
  auto res = Post("/api/commission-payout",
                  R"({"stylistId":1,"amount":500,"amountKES":320,"paymentRef":"<b>x"})");
  ASSERT_EQ(res->status, 200) << res->body;
  OrderedJson payout = OrderedJson::parse(res->body);
  EXPECT_EQ(MemberNames(payout),
            (std::vector<std::string>{"ok", "payoutId", "voucherNo", "amountKES", "balanceAfterKES",
                                      "voucherHTML", "tipsKES"}));
  EXPECT_EQ(payout["amountKES"], 320.0);
  EXPECT_EQ(payout["tipsKES"], 0.0);
  EXPECT_EQ(payout["balanceAfterKES"], 0.0);
  std::string voucher = payout["voucherHTML"];
  EXPECT_NE(voucher.find("Payment Reference:</strong> &lt;b&gt;x</div>"), std::string::npos);

  std::string no = payout["voucherNo"];
  // Looks up the voucher by id, by number, and by number with an empty id parameter present. Each
  // view must return the same HTML as the payout answer.
  for (const std::string& query : {std::string("?id=1"), "?no=" + no, "?id=&no=" + no}) {
    SCOPED_TRACE(query);
    auto view = Get("/api/payout-view" + query);
    ASSERT_EQ(view->status, 200);
    OrderedJson body = OrderedJson::parse(view->body);
    EXPECT_EQ(MemberNames(body),
              (std::vector<std::string>{"ok", "payoutId", "voucherNo", "voucherHTML"}));
    EXPECT_EQ(body["voucherHTML"], voucher);
  }
  auto missing = Get("/api/payout-view?id=99");
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, R"({"ok":false,"error":"Commission voucher not found."})");
}

// The receipt number is looked up in lower case and with a leading encoded space. Each lookup must
// still return the sale's own HTML and thermal text.
TEST_F(DocumentRoutesTest, ReceiptViewByIdOrNumberInAnyCase) {
  OrderedJson sale = SaleOf(R"({"serviceId":1,"paymentMethod":"Card"})");
  std::string no = sale["receiptNo"];
  std::string lower = no;
  // Casting to unsigned char before tolower keeps bytes above 127 from reaching it as negative
  // values, which is undefined.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& query : {std::string("?id=1"), "?no=" + lower, "?no=%20" + no}) {
    SCOPED_TRACE(query);
    auto view = Get("/api/receipt-view" + query);
    ASSERT_EQ(view->status, 200);
    OrderedJson body = OrderedJson::parse(view->body);
    EXPECT_EQ(MemberNames(body), (std::vector<std::string>{"ok", "saleId", "receiptNo",
                                                           "receiptHTML", "thermal80mm"}));
    EXPECT_EQ(body["receiptHTML"], sale["receiptHTML"]);
    EXPECT_EQ(body["thermal80mm"], sale["thermal80mm"]);
  }
  // A request with no query, an id that has no sale, and a receipt number that was never issued
  // all answer 404.
  for (const char* query : {"", "?id=7", "?no=SLN-1999-0001"}) {
    auto missing = Get(std::string("/api/receipt-view") + query);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, R"({"ok":false,"error":"Salon receipt not found."})");
  }
}

// A sale restored from another system may hold bytes that are not UTF-8; its receipt still
// opens, with the bad bytes replaced.
TEST_F(DocumentRoutesTest, ReceiptOfSaleWithInvalidUtf8StillOpens) {
  SaleOf(R"({"serviceId":1,"paymentMethod":"Card"})");
  // Writes raw bytes into sale 1's stored client name without going through the routes, then reads
  // the receipt back through the route.
  server_.Store().Connection().exec(
      "UPDATE sales SET client_name = CAST(X'4DFF6E6F' AS TEXT) WHERE id = 1;");
  auto view = Get("/api/receipt-view?id=1");
  ASSERT_EQ(view->status, 200) << view->body;
  EXPECT_NE(
      OrderedJson::parse(view->body)["receiptHTML"].get<std::string>().find("M\xEF\xBF\xBDno"),
      std::string::npos);
}

// Type wins over kind, kind is used when type is absent, and with neither the preview is the daily
// closing. The titles are matched in escaped form, with &amp; for the ampersand.
TEST_F(DocumentRoutesTest, ReportPreviewDefaultsToDailyClosing) {
  struct Case {
    const char* query;
    const char* type;
    const char* title;
  } cases[] = {
      {"", "daily_closing", "DAILY CLOSING &amp; PAYMENT"},
      {"?kind=clients", "clients", "CLIENT VISIT &amp; SPENDING SUMMARY"},
      {"?type=Commissions&kind=clients", "Commissions", "STYLIST &amp; BARBER COMMISSION"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    auto res = Get(std::string("/api/report-preview") + c.query);
    ASSERT_EQ(res->status, 200);
    OrderedJson body = OrderedJson::parse(res->body);
    EXPECT_EQ(MemberNames(body), (std::vector<std::string>{"ok", "type", "html", "from", "to"}));
    EXPECT_EQ(body["type"], c.type);
    EXPECT_EQ(body["from"], TodayDate());  // no period asked: today's
    EXPECT_EQ(body["to"], TodayDate());
    EXPECT_NE(body["html"].get<std::string>().find(c.title), std::string::npos);
  }
}

// Two exports must give the same answer and leave a CSV with a single data row, so a second export
// replaces the files rather than appending to them. The client name containing a comma is quoted
// in the CSV.
TEST_F(DocumentRoutesTest, ExportWritesFiveFilesAndKeepsThemOnLaterFailure) {
  SaleOf(R"({"clientName":"Otieno, John","serviceId":1,"cashAmountKES":800})");
  const std::string dir = server_.Folder().Path() + "exports/";
  const char* names[] = {"1_daily_closing.html", "2_stylist_commissions.html",
                         "3_top_services_retail.html", "4_client_summary.html",
                         "salon_sales_summary.csv"};
  for (int round = 0; round < 2; ++round) {
    auto res = Post("/api/export-reports", "");
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->body, OrderedJson({{"ok", true}, {"exportDir", dir}}).dump());
  }
  for (const char* name : names) EXPECT_TRUE(std::filesystem::is_regular_file(dir + name)) << name;
  std::ifstream csv(dir + "salon_sales_summary.csv", std::ios::binary);
  std::string header, first;
  std::getline(csv, header);
  std::getline(csv, first);
  EXPECT_TRUE(first.starts_with("SLN-")) << first;
  EXPECT_NE(first.find(",\"Otieno, John\","), std::string::npos);
  EXPECT_FALSE(std::getline(csv, first));  // one sale, written once despite two exports

  // A folder in place of the third file: the export fails, the first two stay.
  std::filesystem::remove_all(dir);
  // A directory standing where the third report goes makes the export answer 500. The two files
  // written before it remain, and the CSV, written last, is never created.
  std::filesystem::create_directories(dir + "3_top_services_retail.html/busy");
  auto res = Post("/api/export-reports", "");
  EXPECT_EQ(res->status, 500);
  EXPECT_TRUE(res->body.starts_with(R"({"ok":false,"error":")")) << res->body;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir + names[0]));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir + names[1]));
  EXPECT_FALSE(std::filesystem::exists(dir + names[4]));
}

}  // namespace
}  // namespace tavora
