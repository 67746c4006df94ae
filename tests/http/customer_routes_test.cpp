// Saved customers and the business profile through the real server: the record rules, the list
// rules, deleting, the profile, and who may do what under staff access.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

#include "common/json_read.h"
#include "support/staff_accounts.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::SignInAs;
using testing::TRunningServer;
using testing::WriteStaffAccounts;

// Both routes answer GET with current data and take POST; the customers route also takes DELETE
// with an id in the query.
const char* const kCustomers = "/api/tavora/customers";
const char* const kProfile = "/api/tavora/business-profile";

// Local-server reply: status 0 and empty members when there was no response, otherwise the status,
// the parsed body and the raw text.
struct TAnswer {
  int status = 0;
  Json body;
  std::string text;
};

class CustomerRoutesTest : public ::testing::Test {
 protected:
  // Sends any method with an optional raw body; the JSON content type is set only when a body is
  // given, so GET and body-less DELETE go out without one.
  TAnswer Send(const std::string& method, const std::string& path, const std::string& body = "") {
    httplib::Request req;
    req.method = method;
    req.path = path;
    req.body = body;
    if (!body.empty()) req.set_header("Content-Type", "application/json");
    auto res = server_.Client().send(req);
    if (!res) return {};
    return {res->status, ParseJsonOrDiscarded(res->body), res->body};
  }
  TAnswer Save(const Json& customer) { return Send("POST", kCustomers, customer.dump()); }
  // Saves customers with the given ids and names so that the list shows them in this order.
  void SaveInListOrder(const std::vector<std::pair<std::string, std::string>>& customers) {
    for (auto it = customers.rbegin(); it != customers.rend(); ++it)
      ASSERT_EQ(Save({{"id", it->first}, {"name", it->second}}).status, 200);
  }
  // The customers array from a GET; the tests read the list through this after each change.
  Json List() { return Send("GET", kCustomers).body["customers"]; }
  // Names in list order, with '?' for a record that has no name.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Json& customer : List()) names.push_back(customer.value("name", "?"));
    return names;
  }

  // A fresh running server per test, so each one starts with no customers and no profile.
  TRunningServer server_;
};

// Text members are padded, notes is a number, and loyalty and _tvrToken are extra; the record must
// keep exactly the eleven members listed below, in that order.
TEST_F(CustomerRoutesTest, SaveBuildsTheNineMembersAndAnswersInOrder) {
  auto answer = Save({{"name", "  Achieng Odhiambo "},
                      {"phone", " 0722 000 111 "},
                      {"email", " achieng@example.com"},
                      {"kraPin", " a012345678z "},
                      {"address", " Moi Avenue "},
                      {"nfcTag", "04:a2:1f:9c"},
                      {"notes", 42},
                      {"loyalty", "gold"},
                      {"_tvrToken", "TVRSESS-0"}});
  ASSERT_EQ(answer.status, 200) << answer.text;
  std::vector<std::string> members;
  for (const auto& item : answer.body.items()) members.push_back(item.key());
  EXPECT_EQ(members, (std::vector<std::string>{"ok", "customer", "customers", "message"}));
  EXPECT_EQ(answer.body["message"], "Customer saved for instant recall!");
  const Json& record = answer.body["customer"];
  members.clear();
  for (const auto& item : record.items()) members.push_back(item.key());
  EXPECT_EQ(members, (std::vector<std::string>{"id", "name", "phone", "email", "kraPin", "address",
                                               "nfcTag", "notes", "updatedAt", "consentReminders",
                                               "consentMarketing"}));
  // A new id is CUST- followed by seventeen digits, 22 characters in all.
  const std::string id = record["id"];
  EXPECT_EQ(id.rfind("CUST-", 0), 0u);
  EXPECT_EQ(id.size(), 22u);
  EXPECT_EQ(id.find_first_not_of("0123456789", 5), std::string::npos);
  EXPECT_EQ(record["name"], "Achieng Odhiambo");
  EXPECT_EQ(record["phone"], "0722 000 111");
  EXPECT_EQ(record["email"], "achieng@example.com");
  // kraPin and nfcTag are upper-cased as well as trimmed, other text is only trimmed, and the
  // non-string notes becomes empty.
  EXPECT_EQ(record["kraPin"], "A012345678Z");
  EXPECT_EQ(record["address"], "Moi Avenue");
  EXPECT_EQ(record["nfcTag"], "04:A2:1F:9C");
  EXPECT_EQ(record["notes"], "");
  EXPECT_EQ(record["updatedAt"].get<std::string>().size(), 19u);
  // The save answer also carries the whole list, and it must equal a separate GET.
  EXPECT_EQ(answer.body["customers"], Json::array({record}));
  EXPECT_EQ(List(), Json::array({record}));
}

// Each refusal answers 422 with the exact error and leaves the list as it was; a non-string name
// counts as missing, a name may hold 200 characters and notes 2000.
TEST_F(CustomerRoutesTest, RefusedSaveChangesNothing) {
  Save({{"name", "Kept"}});
  const Json before = List();
  struct {
    Json body;
    const char* error;
  } cases[] = {
      {{{"name", "   "}, {"phone", "0711"}}, "Enter customer name."},
      {{{"name", 12}}, "Enter customer name."},
      {{{"phone", "0711"}}, "Enter customer name."},
      {{{"name", std::string(201, 'x')}}, "Customer name is too long (at most 200 characters)."},
      {{{"name", "N"}, {"notes", std::string(2001, 'n')}}, "Notes is too long (at most 2000 characters)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto answer = Save(c.body);
    EXPECT_EQ(answer.status, 422);
    EXPECT_EQ(answer.text, CompactJson(Json{{"ok", false}, {"error", c.error}}));
    EXPECT_EQ(List(), before);
  }
}

// The list is newest first, and a save replaces an earlier record only when the name matches
// ignoring case and the phone matches exactly.
TEST_F(CustomerRoutesTest, NewestFirstAndOneEntryPerCustomer) {
  const std::string first = Save({{"name", "Wanjiru K"}, {"phone", "0722000111"}}).body["customer"]["id"];
  Save({{"name", "Wanjiru K"}, {"phone", "0733000222"}});  // another phone: another customer
  Save({{"name", "Otieno"}, {"phone", "0700"}});
  EXPECT_EQ(Names(), (std::vector<std::string>{"Otieno", "Wanjiru K", "Wanjiru K"}));

  // Same name in another case and the same phone: the newer record replaces the older one.
  auto again = Save({{"name", "WANJIRU k"}, {"phone", "0722000111"}, {"notes", "second"}});
  const std::string second = again.body["customer"]["id"];
  // The replacing record gets a new id and moves to the front, and the older entry is gone.
  EXPECT_NE(second, first);
  EXPECT_EQ(Names(), (std::vector<std::string>{"WANJIRU k", "Otieno", "Wanjiru K"}));
  // A phone that differs only in spacing is another phone.
  Save({{"name", "Otieno"}, {"phone", "07 00"}});
  // Four entries, because the spacing-only phone difference made a new customer.
  EXPECT_EQ(List().size(), 4u);

  // Same id: an edit. Members the body leaves out are not kept.
  Save({{"id", " " + second + " "}, {"name", "Wanjiru Kamau"}});
  // The padded id matched after trimming, the edit kept its place at the front, and the omitted
  // phone and notes were blanked.
  Json list = List();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]["id"], second);
  EXPECT_EQ(list[0]["name"], "Wanjiru Kamau");
  EXPECT_EQ(list[0]["notes"], "");
  EXPECT_EQ(list[0]["phone"], "");
}

TEST_F(CustomerRoutesTest, DeleteByQueryIdElseBodyIdButNeverADeletesBody) {
  SaveInListOrder({{"C1", "A"}, {"C2", "B"}, {"C3", "C"}, {"C4", "D"}});
  // A POST with action delete, in any letter case, takes the query id first and falls back to a
  // trimmed body id; an unknown id still answers 200.
  struct {
    const char* method;
    const char* query;
    Json body;
    std::vector<std::string> left;
  } cases[] = {
      // A DELETE's body is never read: nothing matches the empty id.
      {"DELETE", "", {{"id", "C1"}}, {"A", "B", "C", "D"}},
      {"DELETE", "?id=C1", {}, {"B", "C", "D"}},
      {"DELETE", "?id=nobody", {}, {"B", "C", "D"}},
      {"POST", "", {{"action", "DeLeTe"}, {"id", " C2 "}}, {"C", "D"}},
      {"POST", "?id=C3", {{"action", "delete"}, {"id", "C4"}}, {"D"}},  // the query wins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + c.query + " " + c.body.dump());
    // A default-built Json body is null, so cases without one send no body.
    auto answer = Send(c.method, std::string(kCustomers) + c.query, c.body.is_null() ? "" : c.body.dump());
    EXPECT_EQ(answer.status, 200);
    // Every delete answer has exactly two members, one of them the updated list.
    EXPECT_EQ(answer.body.size(), 2u);
    EXPECT_EQ(answer.body["customers"], List());
    EXPECT_EQ(Names(), c.left);
  }
}

// Six threads save five distinct names each; all thirty saves must succeed and appear with unique
// ids, so concurrent saves neither collide on ids nor lose records.
TEST_F(CustomerRoutesTest, ConcurrentSavesAreAllKept) {
  constexpr int kThreads = 6, kEach = 5;
  std::vector<std::thread> threads;
  std::atomic<int> saved{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        if (Save({{"name", "Client " + std::to_string(t) + "-" + std::to_string(i)}}).status == 200)
          ++saved;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(saved.load(), kThreads * kEach);
  Json list = List();
  std::set<std::string> ids, names;
  for (const Json& customer : list) {
    ids.insert(customer["id"].get<std::string>());
    names.insert(customer["name"].get<std::string>());
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(names.size(), static_cast<size_t>(kThreads * kEach));
}

// An empty profile answers as an empty object; a save keeps the string members trimmed and in the
// order given, turns the numeric phone into empty text and drops _tvrToken.
TEST_F(CustomerRoutesTest, ProfileKeepsTextMembersInOrderAndShowsInInfo) {
  auto empty = Send("GET", kProfile);
  EXPECT_EQ(empty.text, R"({"ok":true,"profile":{}})");
  auto saved = Send("POST", kProfile,
                    R"({"businessName":" Glow Salon ","kraPin":"P051234567X","phone":254700,)"
                    R"("_tvrToken":"TVRSESS-1","email":"hi@glow.example"})");
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(saved.text,
            R"({"ok":true,"profile":{"businessName":"Glow Salon","kraPin":"P051234567X","phone":"",)"
            R"("email":"hi@glow.example"},"message":"Business details & Tax PIN saved."})");
  // Members the body does not name stay; named ones change in place.
  Send("POST", kProfile, R"({"website":"https://glow.example","businessName":"Glow Spa"})");
  const std::string expected =
      R"({"businessName":"Glow Spa","kraPin":"P051234567X","phone":"","email":"hi@glow.example",)"
      R"("website":"https://glow.example"})";
  EXPECT_EQ(Send("GET", kProfile).text, std::string(R"({"ok":true,"profile":)") + expected + "}");
  // The info route shows the same saved profile under businessProfile.
  EXPECT_EQ(CompactJson(Send("GET", "/api/tavora/info").body["businessProfile"]), expected);
}

// The three customers are saved before staff accounts exist; once WriteStaffAccounts has run,
// every call signs in as the named user first.
TEST_F(CustomerRoutesTest, StaffRightsDecideWhoMaySaveDeleteAndTakePayments) {
  SaveInListOrder({{"C1", "A"}, {"C2", "B"}, {"C3", "C"}});
  WriteStaffAccounts(server_);
  // A POST carries the session token as _tvrToken in the body; other methods carry it as a
  // _tvr_tok query parameter, joined with '&' when the path already has a query.
  auto as = [&](const char* user, const std::string& method, const std::string& path,
                Json body = Json::object()) {
    std::string token = SignInAs(server_, user);
    if (method == "POST") {
      body["_tvrToken"] = token;
      return Send(method, path, body.dump());
    }
    return Send(method, path + (path.find('?') == std::string::npos ? "?" : "&") + "_tvr_tok=" + token);
  };
  const std::string read_only =
      R"({"ok":false,"rbacDenied":true,"error":"Your account has read-only access and cannot create or modify records."})";
  const std::string restricted =
      R"({"ok":false,"rbacDenied":true,"error":"This action is restricted by your administrator."})";
  // Read-only accounts get the read-only text for any write, payment routes included; restricted
  // marks a write the role lacks the right to. A 422 on a payment route means the rights check
  // passed and only the input was refused.
  struct {
    const char* user;
    const char* method;
    std::string path;
    Json body;
    int status;
    std::string text;  // checked when not empty
  } cases[] = {
      {"usr-cashier", "GET", kCustomers, {}, 200, ""},
      {"usr-cashier", "POST", kCustomers, {{"name", "New"}}, 200, ""},
      // Deleting through POST needs the delete right, as DELETE does.
      {"usr-cashier", "POST", kCustomers, {{"action", "delete"}, {"id", "C1"}}, 403, restricted},
      {"usr-cashier", "DELETE", std::string(kCustomers) + "?id=C1", {}, 403, restricted},
      {"usr-cashier", "POST", kProfile, {{"businessName", "X"}}, 403, restricted},
      {"usr-viewer", "GET", kCustomers, {}, 200, ""},
      {"usr-viewer", "GET", kProfile, {}, 200, ""},
      {"usr-viewer", "POST", kCustomers, {{"name", "New"}}, 403, read_only},
      {"usr-viewer", "POST", "/api/tavora/customer-paystack/charge", {{"amount", 5}}, 403, read_only},
      {"usr-viewer", "POST", "/api/tavora/customer-paypal/create", {{"amountUsd", 5}}, 403, read_only},
      {"usr-cashier", "POST", "/api/tavora/customer-paystack/charge", {{"amount", 5}}, 422, ""},
      {"usr-cashier", "POST", "/api/tavora/customer-paypal/create", {{"amountUsd", 5}}, 422, ""},
      {"usr-viewer", "GET", "/api/tavora/customer-paystack/verify?reference=M", {}, 422, ""},
      {"usr-manager", "POST", kCustomers, {{"action", "delete"}, {"id", "C1"}}, 403, restricted},
      {"usr-custom", "POST", kCustomers, {{"action", "delete"}, {"id", "C1"}}, 403, read_only},
      {"usr-admin", "POST", kCustomers, {{"action", "delete"}, {"id", "C1"}}, 200, ""},
      {"usr-admin", "DELETE", std::string(kCustomers) + "?id=C2", {}, 200, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.method + " " + c.path + " " + c.body.dump());
    auto answer = as(c.user, c.method, c.path, c.body.is_null() ? Json::object() : c.body);
    EXPECT_EQ(answer.status, c.status) << answer.text;
    if (!c.text.empty()) {
      EXPECT_EQ(answer.text, c.text);
    }
  }
  // The admin deleted C1 and C2, leaving the cashier's new customer ahead of C.
  std::vector<std::string> left;
  const Json kept = as("usr-admin", "GET", kCustomers).body["customers"];
  for (const Json& customer : kept)
    left.push_back(customer["name"]);
  EXPECT_EQ(left, (std::vector<std::string>{"New", "C"}));
  // Signed out, nothing private is read.
  EXPECT_EQ(Send("GET", kCustomers).status, 401);
  EXPECT_EQ(Send("GET", kProfile).status, 401);
}

}  // namespace
}  // namespace tavora
