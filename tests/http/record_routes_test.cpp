// Conventions shared by the record-writing routes: bodies that are not JSON objects, bodies
// that are not JSON at all, and texts that must come back exactly as sent.
#include <gtest/gtest.h>

#include "common/json_read.h"
#include "store/bookings.h"
#include "store/products.h"
#include "store/services.h"
#include "store/settings.h"
#include "store/stylists.h"
#include "support/json_post.h"

namespace tavora {
namespace {

using testing::PostJson;
using testing::TRunningServer;

// For each route, an empty or whitespace-only body and any JSON that is not an object (array,
// string, null, number) get a 400 with that route's own text, not the generic invalid-JSON
// message.
TEST(RecordRoutesTest, BodiesThatAreNotJsonObjectsGetTheRouteText) {
  TRunningServer server;
  struct Route {
    const char* path;
    const char* subject;
  } routes[] = {
      {"/api/settings", "Invalid salon settings details."},
      {"/api/preset", "Invalid preset selection."},
      {"/api/stylist", "Invalid stylist details."},
      {"/api/service", "Invalid service details."},
      {"/api/product", "Invalid retail product details."},
      {"/api/booking", "Invalid appointment details."},
      {"/api/booking-status", "Invalid booking status update."},
  };
  for (const Route& route : routes) {
    for (const char* body : {"", " \r\n ", "[1,2]", "\"text\"", "null", "42"}) {
      SCOPED_TRACE(std::string(route.path) + " <" + body + ">");
      auto answer = PostJson(server, route.path, body);
      EXPECT_EQ(answer.status, 400);
      // The subject is inserted without escaping, so route texts here must contain no quote or
      // backslash.
      EXPECT_EQ(answer.body, std::string(R"({"ok":false,"error":")") + route.subject + "\"}");
    }
  }
  // Every stylist post was refused, so no row may have been written.
  EXPECT_EQ(server.Store().QueryInt("SELECT COUNT(*) FROM stylists;"), 0);
}

TEST(RecordRoutesTest, BodyThatIsNotJsonIsRefusedWithOneMessage) {
  TRunningServer server;
  // Broken syntax, a raw newline inside a string, a missing closing brace and a NaN literal all
  // fail to parse and share one message.
  for (const char* body : {"{oops", "{\"name\":\"a\nb\"}", "{\"name\":\"Amina\"",
                           "{\"name\":\"Amina\",\"commissionPct\":NaN}"}) {
    SCOPED_TRACE(body);
    auto answer = PostJson(server, "/api/stylist", body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body, R"({"ok":false,"error":"The request body is not valid JSON."})");
  }
  // A refused parse writes nothing.
  EXPECT_EQ(server.Store().QueryInt("SELECT COUNT(*) FROM stylists;"), 0);
}

TEST(RecordRoutesTest, TextsSurviveTheRoundTrip) {
  TRunningServer server;
  // Mixes multi-byte UTF-8, quotes, a backslash, a newline and a four-byte character so both
  // escaping and decoding are exercised.
  const std::string text = "Nyw\xC3\xA9l\xC3\xA9 \"Fade\" \\ Kinyozi\nline two \xF0\x9F\x92\x88";
  const std::string sent = Json(text).dump();  // as a JSON string, quotes included

  EXPECT_EQ(PostJson(server, "/api/settings", R"({"salonName":)" + sent + R"(,"receiptFooter":)" +
                                                  sent + "}")
                .status,
            200);
  EXPECT_EQ(PostJson(server, "/api/stylist", R"({"name":)" + sent + R"(,"specialty":)" + sent +
                                                 "}")
                .status,
            200);
  EXPECT_EQ(PostJson(server, "/api/service",
                     R"({"name":)" + sent + R"(,"category":)" + sent + R"(,"price":100})")
                .status,
            200);
  EXPECT_EQ(PostJson(server, "/api/product", R"({"name":)" + sent + R"(,"priceKES":100})").status,
            200);
  // The booking names stylist 1 and service 1 created just above. Their names, equal to the text,
  // are expected on the stored booking.
  EXPECT_EQ(PostJson(server, "/api/booking",
                     R"({"clientName":)" + sent + R"(,"notes":)" + sent +
                         R"(,"stylistId":1,"serviceId":1})")
                .status,
            200);

  // Read straight from the store, so the check does not depend on how any GET route re-encodes the
  // text.
  TSalonSpaDB& store = server.Store();
  EXPECT_EQ(LoadSettings(store).salon_name, text);
  EXPECT_EQ(LoadSettings(store).receipt_footer, text);
  EXPECT_EQ(LoadStylist(store, 1)->stylist_name, text);
  EXPECT_EQ(LoadStylist(store, 1)->specialty, text);
  EXPECT_EQ(LoadService(store, 1)->service_name, text);
  EXPECT_EQ(LoadService(store, 1)->category, text);
  EXPECT_EQ(LoadProduct(store, 1)->product_name, text);
  const auto booking = LoadBooking(store, 1);
  EXPECT_EQ(booking->client_name, text);
  EXPECT_EQ(booking->notes, text);
  EXPECT_EQ(booking->stylist_name, text);
  EXPECT_EQ(booking->service_name, text);
}

}  // namespace
}  // namespace tavora
