#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/json_read.h"
#include "store/bookings.h"
#include "support/json_post.h"
#include "support/table_rows.h"

namespace tavora {
namespace {

using testing::PostJson;
using testing::TableRows;
using testing::TRunningServer;

TEST(BookingRoutesTest, BookingMembersAndAnswer) {
  TRunningServer server;
  PostJson(server, "/api/stylist", R"({"name":"Amina","chairNo":"Chair 4"})");
  PostJson(server, "/api/service", R"({"name":"Braids","price":2500})");

  auto answer = PostJson(server, "/api/booking",
                         R"({"clientName":"Wanjiku","phone":"0722000111","stylistId":1,)"
                         R"("serviceId":1,"bookingDate":"2025-12-24","bookingTime":"10:30",)"
                         R"("chairNo":"Wash Bay","notes":"Braids \"long\""})");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"ok":true,"bookingId":1,"bookingNo":"BKG-)" + CurrentYear() +
                             R"(-0001","status":"BOOKED"})");
  auto b = LoadBooking(server.Store(), 1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->client_phone, "+254722000111");
  EXPECT_EQ(b->stylist_name, "Amina");
  EXPECT_EQ(b->service_name, "Braids");
  EXPECT_EQ(b->service_price_kes, 2500);
  EXPECT_EQ(b->booking_date, "2025-12-24");
  EXPECT_EQ(b->booking_time, "10:30");
  EXPECT_EQ(b->chair_station, "Wash Bay");
  EXPECT_EQ(b->notes, "Braids \"long\"");

  answer = PostJson(server, "/api/booking",
                    R"({"clientName":"Achieng","clientPhone":"0733000222","phone":"x",)"
                    R"("chairStation":"Chair 9","chairNo":"Chair 2","stylistId":"1"})");
  EXPECT_EQ(answer.status, 200);
  b = LoadBooking(server.Store(), 2);
  EXPECT_EQ(b->client_phone, "+254733000222");
  EXPECT_EQ(b->chair_station, "Chair 9");
  EXPECT_EQ(b->stylist_name, "Any Available Stylist");

  const std::string before = TableRows(server.Store(), "bookings");
  answer = PostJson(server, "/api/booking", R"({"clientName":"Baraka","serviceId":7})");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, R"({"ok":false,"error":"Selected salon service was not found."})");
  answer = PostJson(server, "/api/booking", R"({"clientName":7})");
  EXPECT_EQ(answer.body,
            R"({"ok":false,"error":"Please enter the client name for this appointment."})");
  EXPECT_EQ(TableRows(server.Store(), "bookings"), before);
}

TEST(BookingRoutesTest, StatusMembersAndAnswer) {
  TRunningServer server;
  for (const char* client : {"A", "B", "C"})
    PostJson(server, "/api/booking", std::string(R"({"clientName":")") + client + "\"}");
  struct Case {
    const char* body;
    int booking;
    const char* answer;
  } cases[] = {
      {R"({"id":2})", 2, R"({"ok":true,"status":"COMPLETED"})"},
      {R"({"bookingId":3,"id":2,"status":"seated"})", 3, R"({"ok":true,"status":"IN_CHAIR"})"},
      {R"({"bookingId":"3","id":1,"status":"no-show"})", 1, R"({"ok":true,"status":"BOOKED"})"},
      {R"({"id":1,"status":"canceled"})", 1, R"({"ok":true,"status":"CANCELLED"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto answer = PostJson(server, "/api/booking-status", c.body);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, c.answer);
    const std::string stored = ParseJsonObject(c.answer)->at("status");
    EXPECT_EQ(LoadBooking(server.Store(), c.booking)->status, stored);
  }
  const std::string before = TableRows(server.Store(), "bookings");
  auto answer = PostJson(server, "/api/booking-status", R"({"status":"done"})");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, R"({"ok":false,"error":"Appointment record was not found."})");
  EXPECT_EQ(TableRows(server.Store(), "bookings"), before);
}

}  // namespace
}  // namespace tavora
