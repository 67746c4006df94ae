// The client at the chair through the real server: sales and bookings that name a saved
// customer, the client card, the journal, the search, and retiring from the catalogue.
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

// Holds a GET result. status stays 0 when no response arrived, and the body becomes the parsed
// JSON.
struct TGot {
  int status = 0;
  Json body;
};

// Returns a default TGot (status 0) when the client gets no response, so the checks fail instead
// of crashing.
TGot Get(TRunningServer& server, const std::string& path) {
  auto res = server.Client().Get(path);
  if (!res) return {};
  return {res->status, ParseJsonOrDiscarded(res->body)};
}

// Saves a customer through the route and returns the id string that the answer assigns.
std::string SaveCustomer(TRunningServer& server, const std::string& name, const std::string& phone) {
  auto answer = PostJson(server, "/api/tavora/customers",
                         Json{{"name", name}, {"phone", phone}}.dump());
  return ParseJsonOrDiscarded(answer.body)["customer"]["id"];
}

// Builds text from a repeated piece. The note test uses it to make strings that are long in
// characters but twice as long in bytes.
std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Each test starts with stylist 1 (Joy), service 1 (Braids at 2500) and one saved customer, whose
// id is kept in amina_.
class ClientRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PostJson(server_, "/api/stylist", R"({"name":"Joy"})");
    PostJson(server_, "/api/service", R"({"name":"Braids","price":2500})");
    amina_ = SaveCustomer(server_, "Amina Otieno", "0722 123 456");
  }
  // The extra members are merged over the base cash sale with update, so a case can replace
  // stylistId or services or add customer fields.
  testing::TPostAnswer Sell(const Json& extra) {
    Json body = {{"stylistId", 1}, {"services", Json::array({{{"serviceId", 1}}})},
                 {"paymentMethod", "Cash"}};
    body.update(extra);
    return PostJson(server_, "/api/sale", body.dump());
  }

  TRunningServer server_;
  std::string amina_;
};

TEST_F(ClientRoutesTest, SaleAndBookingCarryTheCustomerIntoStateAndCard) {
  ASSERT_EQ(Sell({{"customerId", amina_}}).status, 200);
  // An empty customerId counts as no customer, so the free-text client name is used for a walk-in.
  ASSERT_EQ(Sell({{"customerId", ""}, {"clientName", "Walk-in Wambui"}}).status, 200);
  auto booked = PostJson(server_, "/api/booking",
                         Json{{"customerId", amina_}, {"serviceId", 1}, {"stylistId", 1},
                              {"bookingDate", "2999-03-01"}, {"bookingTime", "09:30"}}.dump());
  ASSERT_EQ(booked.status, 200) << booked.body;

  const Json state = Get(server_, "/api/state").body;
  // recentSales lists the newest sale first, so index 0 is the walk-in.
  EXPECT_EQ(state["recentSales"][0]["customerId"], "");
  EXPECT_EQ(state["recentSales"][1]["customerId"], amina_);
  EXPECT_EQ(state["recentSales"][1]["clientName"], "Amina Otieno");  // the receipt names her
  EXPECT_EQ(state["bookings"][0]["customerId"], amina_);
  EXPECT_EQ(state["bookings"][0]["clientName"], "Amina Otieno");

  const TGot card = Get(server_, "/api/client?id=" + amina_);
  ASSERT_EQ(card.status, 200);
  std::vector<std::string> members;
  for (const auto& item : card.body.items()) members.push_back(item.key());
  EXPECT_EQ(members, (std::vector<std::string>{"ok", "customer", "visits", "lifetimeSpendKES",
                                               "firstVisit", "lastVisit", "favouriteStylist",
                                               "noShows", "history", "upcoming", "journal"}));
  EXPECT_EQ(card.body["customer"]["name"], "Amina Otieno");
  // Only the sale counts as a visit. The 2999 booking is still ahead and appears under upcoming.
  EXPECT_EQ(card.body["visits"], 1);
  EXPECT_EQ(card.body["lifetimeSpendKES"], 2500);
  EXPECT_EQ(card.body["favouriteStylist"], "Joy");
  EXPECT_EQ(card.body["history"][0]["items"], "Braids");
  EXPECT_EQ(card.body["upcoming"][0]["time"], "09:30");
}

TEST_F(ClientRoutesTest, UnknownOrDeletedCustomersAreRefusedAndNothingIsWritten) {
  const std::string bob = SaveCustomer(server_, "Bob", "");
  server_.Client().Delete("/api/tavora/customers?id=" + bob);
  const std::string before = TableRows(server_.Store(), "sales") + TableRows(server_.Store(), "bookings");
  const std::string refused =
      R"({"ok":false,"error":"Choose a saved customer or leave the customer empty."})";
  // An id that never existed and the id of a deleted customer are refused in the same way, by both
  // the sale and the booking routes.
  for (const std::string& id : {std::string("CUST-0"), bob}) {
    auto sale = Sell({{"customerId", id}});
    EXPECT_EQ(sale.status, 400);
    EXPECT_EQ(sale.body, refused);
    auto booking = PostJson(server_, "/api/booking", Json{{"customerId", id}, {"clientName", "B"}}.dump());
    EXPECT_EQ(booking.status, 400);
    EXPECT_EQ(booking.body, refused);
    const TGot card = Get(server_, "/api/client?id=" + id);
    EXPECT_EQ(card.status, 404);
    EXPECT_EQ(CompactJson(card.body), R"({"ok":false,"error":"Customer not found."})");
  }
  EXPECT_EQ(TableRows(server_.Store(), "sales") + TableRows(server_.Store(), "bookings"), before);
}

TEST_F(ClientRoutesTest, JournalNotesAreCheckedAndSignedByTheirAuthor) {
  struct {
    Json body;
    int status;
  } cases[] = {
      {{{"customerId", amina_}, {"text", "   "}}, 400},
      {{{"customerId", amina_}, {"text", std::string(2001, 'n')}}, 400},
      {{{"customerId", "CUST-0"}, {"text", "Colour 6.1"}}, 404},
      {{{"customerId", amina_}, {"text", Repeat("\xC3\xA9", 2001)}}, 400},
      {{{"customerId", amina_}, {"text", Repeat("\xC3\xA9", 2000)}}, 200},
  };
  for (const auto& c : cases) {
    auto answer = PostJson(server_, "/api/client-note", c.body.dump());
    EXPECT_EQ(answer.status, c.status) << answer.body;
    if (c.status == 400)
      EXPECT_EQ(answer.body, R"({"ok":false,"error":"A note must be 1 to 2,000 characters."})");
  }
  auto shop = PostJson(server_, "/api/client-note",
                       Json{{"customerId", amina_}, {"text", "Allergic to PPD"}}.dump());
  // A note posted without a sign-in token is signed as Shop.
  EXPECT_EQ(ParseJsonOrDiscarded(shop.body)["note"]["author"], "Shop");

  WriteStaffAccounts(server_);
  const std::string token = SignInAs(server_, "usr-cashier");
  auto signed_note = PostJson(server_, "/api/client-note",
                              Json{{"customerId", amina_}, {"text", "Prefers mornings"},
                                   {"_tvrToken", token}}.dump());
  ASSERT_EQ(signed_note.status, 200) << signed_note.body;
  const Json journal = Get(server_, "/api/client?id=" + amina_ + "&_tvr_tok=" + token).body["journal"];
  // The journal lists the newest note first: the signed note, then the Shop note, then the
  // 2000-character note.
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[0]["text"], "Prefers mornings");
  EXPECT_NE(journal[0]["author"], "Shop");
  EXPECT_EQ(journal[1]["author"], "Shop");
  // Saving the customer keeps the journal.
  PostJson(server_, "/api/tavora/customers",
           Json{{"id", amina_}, {"name", "Amina O."}, {"_tvrToken", token}}.dump());
  EXPECT_EQ(Get(server_, "/api/client?id=" + amina_ + "&_tvr_tok=" + token).body["journal"].size(), 3u);
}

TEST_F(ClientRoutesTest, SearchAnswersMatchesWithTheirLastVisit) {
  Sell({{"customerId", amina_}});
  SaveCustomer(server_, "Halima", "0722 123 456");  // shares Amina's phone, stays apart
  // %2B is an encoded +, so the query is the normalised phone, which both customers share.
  const Json found = Get(server_, "/api/client-search?q=%2B254722123456").body["clients"];
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1]["id"], amina_);
  // lastVisit is a 10-character date taken from Amina's sale.
  EXPECT_EQ(found[1]["lastVisit"].get<std::string>().size(), 10u);
  EXPECT_EQ(Get(server_, "/api/client-search?q=otieno").body["clients"].size(), 1u);
  // A search with no query returns an empty list.
  EXPECT_EQ(Get(server_, "/api/client-search").body["clients"], Json::array());
}

TEST_F(ClientRoutesTest, RetiredCatalogueIsRefusedAtTheCounterAndComesBack) {
  PostJson(server_, "/api/product", R"({"name":"Argan Oil","sellingPriceKES":300,"stockQty":5})");
  struct {
    const char* kind;
    Json sale;
    const char* error;
  } cases[] = {
      {"stylist", Json::object(), "This stylist is retired."},
      {"service", Json::object(), "This service is retired."},
      {"product", {{"stylistId", 0}, {"services", Json::array()},
                   {"products", Json::array({{{"productId", 1}, {"quantity", 1}}})}},
       "This product is retired."},
  };
  // Each kind is retired, refused at the sale, restored, and then sold again. Every case uses id
  // 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto retired = PostJson(server_, "/api/retire",
                            Json{{"kind", c.kind}, {"id", 1}, {"retired", true}}.dump());
    ASSERT_EQ(retired.status, 200) << retired.body;
    auto sale = Sell(c.sale);
    EXPECT_EQ(sale.status, 400);
    EXPECT_EQ(ParseJsonOrDiscarded(sale.body)["error"], c.error);
    PostJson(server_, "/api/retire", Json{{"kind", c.kind}, {"id", 1}, {"retired", false}}.dump());
    EXPECT_EQ(Sell(c.sale).status, 200);
  }
  EXPECT_EQ(Get(server_, "/api/state").body["products"][0]["active"], true);
  // retired must be a boolean. A string is refused.
  auto bad = PostJson(server_, "/api/retire", R"({"kind":"service","id":1,"retired":"yes"})");
  EXPECT_EQ(bad.status, 400);
  bad = PostJson(server_, "/api/retire", R"({"kind":"chair","id":1,"retired":true})");
  EXPECT_EQ(bad.body, R"({"ok":false,"error":"Choose stylist, service or product."})");
}

}  // namespace
}  // namespace tavora
