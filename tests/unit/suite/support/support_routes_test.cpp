// Support tickets, display-error reports and provider requests against a stand-in vendor.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/clock.h"
#include "common/json_read.h"
#include "suite/feature_services.h"
#include "suite/support/error_report.h"
#include "suite/support/support_tickets.h"
#include "suite/tavora_manager.h"
#include "support/temp_app_folder.h"
#include "support/vendor_suite.h"

namespace tavora {
namespace {

using testing::TFakeReply;
using testing::TVendorSuite;

// Paths on the fake vendor that the suite posts to, not the suite's own /api/tavora/ routes that
// the tests call.
const char* const kTicketPath = "/api/suite/support-ticket";
const char* const kReportPath = "/api/suite/error-report";

Json Parse(const std::string& text) { return Json::parse(text); }

// Fixture holding a pinned clock and a TVendorSuite, which pairs the suite with a fake vendor.
// clock_ is declared first, so it exists before the suite is built and outlives it.
class SupportRoutesTest : public ::testing::Test {
 protected:
  // Posts JSON to a suite route, checks that a reply came with the expected status and parses its
  // body. The default of 200 also covers refused tickets.
  Json Post(const std::string& path, const Json& body, int expected_status = 200) {
    auto reply = env_.suite.Request("POST", path, body.dump());
    EXPECT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, expected_status);
    return Parse(reply->body);
  }
  Json Tickets() { return env_.Manager().LoadJsonStore(TStore::Tickets); }
  // Keeps only the vendor requests sent to the given path and parses their bodies.
  std::vector<Json> SentToVendor(const char* path) {
    std::vector<Json> sent;
    for (const auto& request : env_.vendor.Requests())
      if (request.path == path) sent.push_back(Parse(request.body));
    return sent;
  }
  // Scripts only the ticket path. Provider requests arrive there as well.
  void VendorAnswers(TFakeReply reply) { env_.vendor.Script("POST", kTicketPath, reply); }

  TPinnedClock clock_{"2026-03-05 14:07:09"};
  TVendorSuite env_;
  // Has a phone but no email, so a phone alone passes the contact check. The name's spaces are
  // trimmed before sending.
  const Json good_ticket_{{"name", " Amina "}, {"phone", "0712 345678"}, {"message", "Help"}};
};

// A message of only spaces is answered with the same kTicketNameMissing text as a missing name. A
// contact of only spaces, with no phone, gets the contact message. Neither case reaches the vendor
// or the store.
TEST_F(SupportRoutesTest, AMissingFieldIsRefusedWithItsMessageAndNothingIsSentOrStored) {
  struct {
    Json body;
    const char* message;
  } cases[] = {
      {{{"email", "a@b.example"}, {"message", "Help"}}, kTicketNameMissing},
      {{{"name", "Amina"}, {"email", "a@b.example"}, {"message", "  "}}, kTicketNameMissing},
      {{{"name", "Amina"}, {"message", "Help"}, {"email", " "}}, kTicketContactMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.dump());
    Json answer = Post("/api/tavora/support-ticket", c.body);
    EXPECT_EQ(answer, (Json{{"ok", false}, {"error", c.message}}));
  }
  EXPECT_TRUE(env_.vendor.Requests().empty());
  EXPECT_TRUE(Tickets().empty());
}

// The vendor's ticket_ref becomes ticketRef in the reply, and the fields go out in a fixed key
// order. The stored ticket is exactly the sent object plus ticketRef, synced and createdAt, which
// takes the pinned clock to the minute. The info JSON exposes that same store.
TEST_F(SupportRoutesTest, ADeliveredTicketTakesTheVendorsReferenceAndIsStoredInOrder) {
  VendorAnswers({200, R"({"ok":true,"ticket_ref":"TCK-4411"})"});
  Json answer = Post("/api/tavora/support-ticket", good_ticket_);
  EXPECT_EQ(answer.dump(), R"({"ok":true,"synced":true,"ticketRef":"TCK-4411"})");

  auto sent = SentToVendor(kTicketPath);
  ASSERT_EQ(sent.size(), 1u);
  std::vector<std::string> order;
  for (const auto& item : sent[0].items()) order.push_back(item.key());
  EXPECT_EQ(order, (std::vector<std::string>{"app_slug", "app_name", "app_version", "os",
                                             "machine_id", "name", "email", "phone", "subject",
                                             "message"}));
  EXPECT_EQ(sent[0]["name"], "Amina");
  EXPECT_EQ(sent[0]["subject"], "Tavora Salon: Barber & Spa In-App Support Request");
  EXPECT_EQ(sent[0]["os"], "linux64");

  Json stored = Tickets().at(0);
  Json expected = sent[0];
  expected["ticketRef"] = "TCK-4411";
  expected["synced"] = true;
  expected["createdAt"] = "2026-03-05 14:07";
  EXPECT_EQ(stored.dump(), expected.dump());
  EXPECT_EQ(InfoJson(InfoServicesOf(env_.Manager()))["tickets"], Tickets());
}

// A refusal, an HTML error page, ok given as a string instead of a boolean, or an empty 404 all
// count as undelivered. The route still answers ok. The local reference is TCK-LOCAL- plus the
// pinned time's hours, minutes and seconds, so 14:07:09 gives 140709.
TEST_F(SupportRoutesTest, AnUndeliveredTicketIsQueuedLocallyAndTheNextCycleDeliversIt) {
  struct {
    const char* why;
    TFakeReply reply;
  } cases[] = {
      {"refused", {200, R"({"ok":false,"ticket_ref":"TCK-NO"})"}},
      {"error page", {502, "<html><body>Bad gateway</body></html>", "text/html"}},
      {"ok as text", {200, R"({"ok":"true"})"}},
      {"silence", {404, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    VendorAnswers(c.reply);
    Json answer = Post("/api/tavora/support-ticket", good_ticket_);
    EXPECT_EQ(answer.dump(), R"({"ok":true,"synced":false,"ticketRef":"TCK-LOCAL-140709"})");
    EXPECT_EQ(Tickets().at(0)["synced"], false);
  }
  // One stored ticket per case.
  ASSERT_EQ(Tickets().size(), 4u);

  // The vendor still refuses: nothing changes.
  VendorAnswers({200, R"({"ok":false})"});
  SyncPendingTickets(OutboundServicesOf(env_.Manager()));
  for (const Json& ticket : Tickets()) EXPECT_EQ(ticket["synced"], false);

  env_.vendor.ClearRequests();
  VendorAnswers({200, R"({"ok":true,"ticket_ref":"TCK-LATER"})"});
  Json before = Tickets();
  // Each pending ticket is resent as its whole stored object. On success it is marked synced but
  // keeps its local reference rather than taking the vendor's new one.
  env_.Manager().BackgroundCycle();  // the cycle's delivery step
  auto resent = SentToVendor(kTicketPath);
  ASSERT_EQ(resent.size(), 4u);
  EXPECT_EQ(resent[0], before[0]);  // the whole stored object, delivery state included
  for (const Json& ticket : Tickets()) {
    EXPECT_EQ(ticket["synced"], true);
    EXPECT_EQ(ticket["ticketRef"], "TCK-LOCAL-140709");  // a later delivery keeps the reference
  }
  env_.vendor.ClearRequests();
  // Nothing is left pending, so a further sync sends no request.
  SyncPendingTickets(OutboundServicesOf(env_.Manager()));
  EXPECT_TRUE(SentToVendor(kTicketPath).empty());
}

// A port with nothing listening makes delivery a transport failure, so the ticket is queued. New
// tickets go to the front of the store, and the second reference uses the clock's 14:08:00.
TEST_F(SupportRoutesTest, AnUnreachableVendorQueuesTheTicketAndTheNewestComesFirst) {
  env_.PointAt("http://127.0.0.1:" + std::to_string(testing::FreePort()));
  Post("/api/tavora/support-ticket", good_ticket_);
  clock_.Set("2026-03-05 14:08:00");
  Json answer = Post("/api/tavora/support-ticket", {{"name", "Baraka"}, {"email", "b@x.example"},
                                                    {"message", "Second"}});
  EXPECT_EQ(answer.dump(), R"({"ok":true,"synced":false,"ticketRef":"TCK-LOCAL-140800"})");
  Json tickets = Tickets();
  ASSERT_EQ(tickets.size(), 2u);
  EXPECT_EQ(tickets[0]["name"], "Baraka");
  EXPECT_EQ(tickets[1]["name"], "Amina");
}

// The first two posts make two vendor requests, so a third means a resend is in flight. The ticket
// posted then is delivered directly and must survive the sync writing its results back. It ends at
// the front, with all three tickets synced.
TEST_F(SupportRoutesTest, ATicketAddedWhileQueuedOnesAreDeliveredIsKept) {
  VendorAnswers({200, R"({"ok":false})"});
  Post("/api/tavora/support-ticket", good_ticket_);
  Post("/api/tavora/support-ticket", good_ticket_);
  // Each delivery now takes a while, so the route stores its ticket in the middle of the sync.
  VendorAnswers({200, R"({"ok":true})", "application/json", 300});
  std::thread sync([this] { SyncPendingTickets(OutboundServicesOf(env_.Manager())); });
  EXPECT_TRUE(env_.vendor.WaitForRequests(3, std::chrono::seconds(10)));  // a delivery under way
  Json answer = Post("/api/tavora/support-ticket",
                     {{"name", "Chebet"}, {"phone", "0700 000000"}, {"message", "Meanwhile"}});
  sync.join();
  EXPECT_EQ(answer["synced"], true);
  Json tickets = Tickets();
  ASSERT_EQ(tickets.size(), 3u);
  EXPECT_EQ(tickets[0]["name"], "Chebet");
  for (const Json& ticket : tickets) EXPECT_EQ(ticket["synced"], true) << ticket.dump();
}

// An empty body gets defaults for section and error text and blanks for stack, URL and user agent,
// and it goes out in a fixed key order. The reply names the support address whether or not the
// report arrives. Reports are never queued, so even an unreachable vendor leaves the tickets file
// empty.
TEST_F(SupportRoutesTest, AnErrorReportNeedsNoSessionFillsDefaultsAndIsNeverStored) {
  env_.vendor.Script("POST", kReportPath, {200, R"({"ok":true})"});
  Json answer = Post("/api/tavora/error-report", Json::object());
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["sent"], true);
  EXPECT_NE(answer["message"].get<std::string>().find("help@vendor.example"), std::string::npos);
  auto sent = SentToVendor(kReportPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].dump(),
            Json({{"app_slug", "tavora-salon-spa"},
                  {"app_name", "Tavora Salon: Barber & Spa"},
                  {"app_version", "1.2.0"},
                  {"os", "linux64"},
                  {"machine_id", env_.Manager().MachineId()},
                  {"section", "workspace"},
                  {"error_message", "Unexpected display issue"},
                  {"error_stack", ""},
                  {"url", ""},
                  {"user_agent", ""}})
                .dump());
  EXPECT_TRUE(Tickets().empty());

  env_.PointAt("http://127.0.0.1:" + std::to_string(testing::FreePort()));
  answer = Post("/api/tavora/error-report", {{"section", "sales"}});
  EXPECT_EQ(answer["sent"], false);
  EXPECT_NE(answer["message"].get<std::string>().find("help@vendor.example"), std::string::npos);
  EXPECT_EQ(env_.suite.ReadDataFile("tavora_tickets.json"), "");
}

// Three forms are redacted: the whole TVRSESS- token, a _tvr_tok query value up to the next '&',
// and a _tvrToken JSON string value. All other text is left unchanged. The route applies this to
// url and error_stack before sending.
TEST_F(SupportRoutesTest, SessionTokensNeverLeaveInAReport) {
  struct {
    const char* text;
    const char* redacted;
  } cases[] = {
      {"token TVRSESS-0A1B2C3D4E5F60718293A4B5 expired", "token [redacted] expired"},
      {"http://x/#/sales?_tvr_tok=TOKEN123&tab=2", "http://x/#/sales?_tvr_tok=[redacted]&tab=2"},
      {R"(body {"_tvrToken":"abc","n":1})", R"(body {"_tvrToken":"[redacted]","n":1})"},
      {"nothing secret here", "nothing secret here"},
  };
  for (const auto& c : cases) EXPECT_EQ(RedactSessionTokens(c.text), c.redacted);

  env_.vendor.Script("POST", kReportPath, {200, "{}"});
  Post("/api/tavora/error-report", {{"url", "http://x/?_tvr_tok=SECRET"},
                                    {"error_stack", "at TVRSESS-FFFF"}});
  std::string sent = env_.vendor.Requests().at(0).body;
  EXPECT_EQ(sent.find("SECRET"), std::string::npos);
  EXPECT_EQ(sent.find("FFFF"), std::string::npos);
}

// Without a business name the ticket gets a default name, and without a contact a default
// providers email. An email-address contact fills both email and phone, while a phone-number
// contact fills only phone. The channel defaults to SMS, and the country is appended in
// parentheses when given. The message joins the fields with " | ", and its trailing space is
// trimmed like any ticket message.
TEST_F(SupportRoutesTest, AProviderRequestBecomesATicket) {
  VendorAnswers({200, R"({"ok":true,"ticket_ref":"TCK-P1"})"});
  struct {
    Json body;
    const char* name;
    const char* email;
    const char* phone;
    const char* subject;
    const char* message;
  } cases[] = {
      {{{"providerName", " Celcom "}},
       "Tavora Salon: Barber & Spa User", "providers@vendor.example", "",
       "[PROVIDER REQUEST] SMS: Celcom",
       "Channel: SMS | Provider: Celcom | Region:  | Contact:  | Notes:"},  // trimmed as a ticket
      {{{"providerName", "Zoho"}, {"channel", "Email"}, {"country", "Uganda"},
        {"contact", "owner@shop.example"}, {"notes", "soon"}, {"businessName", "Kim's"}},
       "Kim's", "owner@shop.example", "owner@shop.example", "[PROVIDER REQUEST] Email: Zoho (Uganda)",
       "Channel: Email | Provider: Zoho | Region: Uganda | Contact: owner@shop.example | Notes: soon"},
      {{{"providerName", "Airtel"}, {"contact", "0712345678"}},
       "Tavora Salon: Barber & Spa User", "providers@vendor.example", "0712345678",
       "[PROVIDER REQUEST] SMS: Airtel",
       "Channel: SMS | Provider: Airtel | Region:  | Contact: 0712345678 | Notes:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.dump());
    env_.vendor.ClearRequests();
    Json answer = Post("/api/tavora/provider-request", c.body);
    EXPECT_EQ(answer.dump(), R"({"ok":true,"synced":true,"ticketRef":"TCK-P1"})");
    Json sent = SentToVendor(kTicketPath).at(0);
    EXPECT_EQ(sent["name"], c.name);
    EXPECT_EQ(sent["email"], c.email);
    EXPECT_EQ(sent["phone"], c.phone);
    EXPECT_EQ(sent["subject"], c.subject);
    EXPECT_EQ(sent["message"], c.message);
  }

  env_.vendor.ClearRequests();
  // A blank provider name is refused with 422 before anything reaches the vendor.
  Json refused = Post("/api/tavora/provider-request", {{"providerName", "   "}}, 422);
  EXPECT_EQ(refused.dump(),
            R"({"ok":false,"error":"Enter the provider name you would like us to add."})");
  EXPECT_TRUE(env_.vendor.Requests().empty());
}

}  // namespace
}  // namespace tavora
