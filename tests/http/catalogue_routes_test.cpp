/*
 * Checks the stylist, service and product save routes through a running server. It focuses on
 * which of two alias members wins, which defaults fill absent fields, and which values are
 * refused. An absent value, a wrongly typed value and an explicit zero are each checked
 * separately, because they lead to different results. Settings are saved directly through the
 * store before posting, so a stylist can pick up the salon's default commission. Snapshots of the
 * table show that refused or failed saves write nothing.
 */
#include <gtest/gtest.h>

#include "common/json_read.h"
#include "store/products.h"
#include "store/services.h"
#include "store/settings.h"
#include "store/stylists.h"
#include "support/json_post.h"
#include "support/table_rows.h"

namespace tavora {
namespace {

using testing::PostJson;
using testing::TableRows;
using testing::TRunningServer;

TEST(CatalogueRoutesTest, StylistMembersAndDefaults) {
  TRunningServer server;
  // The default commission is set to 42.5 before any stylist exists, so a new stylist without
  // commissionPct inherits it.
  TSalonSettings s = LoadSettings(server.Store());
  s.default_commission_pct = 42.5;
  ASSERT_TRUE(SaveSettings(server.Store(), s).ok);

  auto answer = PostJson(server, "/api/stylist", R"({"name":"Fallback Name","phone":"0712345678"})");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"ok":true,"stylistId":1})");
  auto st = LoadStylist(server.Store(), 1);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->stylist_name, "Fallback Name");
  // The phone is normalised to the +254 form, and specialty and chair get their defaults.
  EXPECT_EQ(st->phone, "+254712345678");
  EXPECT_EQ(st->specialty, "Hair & Beauty");
  EXPECT_EQ(st->chair_no, "Chair 1");
  EXPECT_EQ(st->commission_pct, 42.5);

  // An id makes this an edit of stylist 1, and stylistName wins over name. An explicit commission
  // of 0 is kept instead of being replaced by the default.
  answer = PostJson(server, "/api/stylist",
                    R"({"id":1,"stylistName":"Amina","name":"Ignored","specialty":"Braids",)"
                    R"("chairNo":"Chair 4","commissionPct":0})");
  EXPECT_EQ(answer.body, R"({"ok":true,"stylistId":1})");
  st = LoadStylist(server.Store(), 1);
  EXPECT_EQ(st->stylist_name, "Amina");
  EXPECT_EQ(st->specialty, "Braids");
  EXPECT_EQ(st->chair_no, "Chair 4");
  EXPECT_EQ(st->commission_pct, 0);

  // An id beyond the integer range must not wrap onto stylist 1; a string id counts as absent.
  const std::string before = TableRows(server.Store(), "stylists");
  // 4294967297 is 2^32 + 1, which would truncate to 1 in 32 bits. The answer shows it clamped to
  // 2147483647 instead, an id with no row, so nothing changes.
  answer = PostJson(server, "/api/stylist", R"({"id":4294967297,"name":"Wrapped"})");
  EXPECT_EQ(answer.body, R"({"ok":true,"stylistId":2147483647})");
  EXPECT_EQ(TableRows(server.Store(), "stylists"), before);
  // The string id counts as absent and creates stylist 2. The string commission also counts as
  // absent, so the 42.5 default applies.
  answer = PostJson(server, "/api/stylist", R"({"id":"1","name":"New","commissionPct":"50"})");
  EXPECT_EQ(answer.body, R"({"ok":true,"stylistId":2})");
  EXPECT_EQ(LoadStylist(server.Store(), 2)->commission_pct, 42.5);

  // 100.5 is just over the 0 to 100 range and is refused.
  answer = PostJson(server, "/api/stylist", R"({"name":"Too Much","commissionPct":100.5})");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body,
            R"({"ok":false,"error":"Commission percentage must be between 0% and 100%."})");
}

TEST(CatalogueRoutesTest, ServiceMembersAndDefaults) {
  TRunningServer server;
  // The code is stored in upper case. priceKES wins over price. Category and duration take their
  // defaults of Hair Styling and 45 minutes.
  auto answer = PostJson(server, "/api/service",
                         R"({"code":"cut-1","name":"Cut","price":500,"priceKES":450})");
  EXPECT_EQ(answer.body, R"({"ok":true,"serviceId":1})");
  auto svc = LoadService(server.Store(), 1);
  ASSERT_TRUE(svc);
  EXPECT_EQ(svc->service_code, "CUT-1");
  EXPECT_EQ(svc->service_name, "Cut");
  EXPECT_EQ(svc->price_kes, 450);
  EXPECT_EQ(svc->category, "Hair Styling");
  EXPECT_EQ(svc->duration_mins, 45);

  // serviceCode wins over code, and serviceName wins over name.
  answer = PostJson(server, "/api/service",
                    R"({"serviceCode":"SHAVE","code":"CUT-1","serviceName":"Shave","name":"x",)"
                    R"("price":200,"category":"Barbering","durationMins":30.5})");
  EXPECT_EQ(answer.body, R"({"ok":true,"serviceId":2})");
  svc = LoadService(server.Store(), 2);
  EXPECT_EQ(svc->service_code, "SHAVE");
  EXPECT_EQ(svc->service_name, "Shave");
  EXPECT_EQ(svc->price_kes, 200);
  EXPECT_EQ(svc->category, "Barbering");
  EXPECT_EQ(svc->duration_mins, 45);  // a decimal is no whole number of minutes

  // A string priceKES counts as missing, so the service has no positive price and is refused.
  answer = PostJson(server, "/api/service", R"({"name":"Cut","priceKES":"450"})");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body,
            R"({"ok":false,"error":"Service price must be greater than KES 0.00."})");
}

TEST(CatalogueRoutesTest, ProductMembersAndDefaults) {
  TRunningServer server;
  // Products 1 to 4 are created through the store directly, without stock, so the route below
  // edits existing rows.
  for (const char* sku : {"A", "B", "C", "D"}) {
    TProductInput in;
    in.code = std::string("SKU-") + sku;
    in.name = sku;
    in.selling_price = 100;
    ASSERT_TRUE(SaveProduct(server.Store(), in).ok);
  }
  // id 4 wins over productId 3. The new stock is the sent stockQty plus addQty: 10 + 5 = 15. The
  // reorder level and the category take their defaults.
  auto answer = PostJson(server, "/api/product",
                         R"({"productId":3,"id":4,"code":"d-new","productName":"Gel",)"
                         R"("name":"x","priceKES":300,"stockQty":10,"addQty":5})");
  EXPECT_EQ(answer.body, R"({"ok":true,"productId":4})");
  auto p = LoadProduct(server.Store(), 4);
  EXPECT_EQ(p->sku, "D-NEW");
  EXPECT_EQ(p->product_name, "Gel");
  EXPECT_EQ(p->selling_price_kes, 300);
  EXPECT_EQ(p->stock_qty, 15);
  EXPECT_EQ(p->reorder_level, 5);
  EXPECT_EQ(p->category, "Oils & Serums");
  // Product 3, named only by the losing productId, stays untouched.
  EXPECT_EQ(LoadProduct(server.Store(), 3)->product_name, "C");

  // With no id member, productId chooses the row. addQty adds to the existing stock, giving 0 + 12
  // = 12.
  answer = PostJson(server, "/api/product", R"({"productId":3,"addQty":12})");
  EXPECT_EQ(answer.body, R"({"ok":true,"productId":3})");
  EXPECT_EQ(LoadProduct(server.Store(), 3)->stock_qty, 12);

  // sku wins over code, and sellingPriceKES wins over priceKES.
  answer = PostJson(server, "/api/product",
                    R"({"sku":"OIL","code":"x","name":"Oil","sellingPriceKES":450,"priceKES":1,)"
                    R"("buyingCostKES":200,"reorderLevel":2,"category":"Oils"})");
  EXPECT_EQ(answer.body, R"({"ok":true,"productId":5})");
  p = LoadProduct(server.Store(), 5);
  EXPECT_EQ(p->sku, "OIL");
  EXPECT_EQ(p->selling_price_kes, 450);
  EXPECT_EQ(p->buying_cost_kes, 200);
  EXPECT_EQ(p->reorder_level, 2);
  EXPECT_EQ(p->category, "Oils");

  // Adding stock to a product id that has no row is refused.
  answer = PostJson(server, "/api/product", R"({"productId":99,"addQty":1})");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, R"({"ok":false,"error":"Selected retail product was not found."})");
}

// Editing service 2 to reuse CUT breaks the unique service code. The database message is passed
// through with status 500.
TEST(CatalogueRoutesTest, CodeCollisionThroughAnEditAnswers500AndChangesNothing) {
  TRunningServer server;
  PostJson(server, "/api/service", R"({"code":"CUT","name":"Cut","price":300})");
  PostJson(server, "/api/service", R"({"code":"SHAVE","name":"Shave","price":200})");
  const std::string before = TableRows(server.Store(), "services");
  auto answer =
      PostJson(server, "/api/service", R"({"id":2,"code":"CUT","name":"Shave","price":250})");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.body,
            R"({"ok":false,"error":"UNIQUE constraint failed: services.service_code"})");
  EXPECT_EQ(TableRows(server.Store(), "services"), before);
  // Succeeding right after the failure shows that the failed write was rolled back and did not
  // leave the store inside a transaction.
  answer = PostJson(server, "/api/service", R"({"id":2,"code":"SHAVE","name":"Shave","price":250})");
  EXPECT_EQ(answer.status, 200);  // the failed edit left no transaction behind
}

TEST(CatalogueRoutesTest, StylistWorkingHoursAreCheckedKeptAndShownInTheState) {
  TRunningServer server;
  const char* kRefused =
      "Working hours need a start and an end (HH:MM, the end after the start) for each working "
      "day, and days off as YYYY-MM-DD.";
  // A null day (sun) and an unknown member (lunch) are dropped when the working hours are kept.
  auto answer = PostJson(server, "/api/stylist",
                         R"({"name":"Amina","workingHours":{"mon":{"start":"09:00","end":"18:00"},)"
                         R"("sat":{"start":"08:30","end":"13:00"},"sun":null,"lunch":"12:00",)"
                         R"("daysOff":["2026-12-25"]}})");
  ASSERT_EQ(answer.status, 200);
  const std::string kept =
      R"({"mon":{"start":"09:00","end":"18:00"},"sat":{"start":"08:30","end":"13:00"},)"
      R"("daysOff":["2026-12-25"]})";
  EXPECT_EQ(LoadStylist(server.Store(), 1)->working_hours, kept);
  // An edit that does not send the hours keeps them.
  PostJson(server, "/api/stylist", R"({"id":1,"name":"Amina W."})");
  EXPECT_EQ(LoadStylist(server.Store(), 1)->working_hours, kept);
  // The state lists the hours as a JSON object, not as the stored text.
  const Json state = ParseJsonOrDiscarded(server.Client().Get("/api/state")->body);
  EXPECT_EQ(state["stylists"][0]["workingHours"], Json::parse(kept));

  const std::string before = TableRows(server.Store(), "stylists");
  // Each of these is refused in turn: a plain string, an end before its start, an hour without a
  // leading zero, a day with no end, a day off not in YYYY-MM-DD form, and daysOff given as a
  // string instead of a list.
  for (const char* hours : {R"("9 to 5")", R"({"mon":{"start":"18:00","end":"09:00"}})",
                            R"({"tue":{"start":"9:00","end":"17:00"}})",
                            R"({"wed":{"start":"09:00"}})", R"({"daysOff":["25/12/2026"]})",
                            R"({"daysOff":"2026-12-25"})"}) {
    answer = PostJson(server, "/api/stylist",
                      std::string(R"({"id":1,"name":"Amina","workingHours":)") + hours + "}");
    EXPECT_EQ(answer.status, 400) << hours;
    EXPECT_EQ(ParseJsonOrDiscarded(answer.body)["error"], kRefused) << hours;
  }
  EXPECT_EQ(TableRows(server.Store(), "stylists"), before);
}

}  // namespace
}  // namespace tavora
