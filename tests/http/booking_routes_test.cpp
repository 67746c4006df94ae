/*
 * Drives the booking routes of a running server with JSON posts and then reads the stored rows
 * back to check them. The tests cover creating bookings, changing their status, and moving them
 * between stylists and times. Each test starts its own TRunningServer. Stylists and services are
 * created first so that a booking can copy their names, price and chair. Refused requests are
 * checked by snapshotting the bookings table before them and comparing it afterwards, which proves
 * nothing was written.
 */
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
  // The booking number is built from the current year and a four-digit sequence, so the first
  // booking becomes BKG-<year>-0001.
  EXPECT_EQ(answer.body, R"({"ok":true,"bookingId":1,"bookingNo":"BKG-)" + CurrentYear() +
                             R"(-0001","status":"BOOKED"})");
  auto b = LoadBooking(server.Store(), 1);
  ASSERT_TRUE(b);
  // A local number such as 0722000111 is stored as +254722000111: the leading 0 is replaced by the
  // country code.
  EXPECT_EQ(b->client_phone, "+254722000111");
  EXPECT_EQ(b->stylist_name, "Amina");
  EXPECT_EQ(b->service_name, "Braids");
  EXPECT_EQ(b->service_price_kes, 2500);
  EXPECT_EQ(b->booking_date, "2025-12-24");
  EXPECT_EQ(b->booking_time, "10:30");
  // The chair sent with the booking wins over the stylist's own Chair 4.
  EXPECT_EQ(b->chair_station, "Wash Bay");
  EXPECT_EQ(b->notes, "Braids \"long\"");

  // Both clientPhone and phone are sent, and clientPhone wins. chairStation wins over chairNo. The
  // stylistId "1" is a string, so it counts as absent.
  answer = PostJson(server, "/api/booking",
                    R"({"clientName":"Achieng","clientPhone":"0733000222","phone":"x",)"
                    R"("chairStation":"Chair 9","chairNo":"Chair 2","stylistId":"1"})");
  EXPECT_EQ(answer.status, 200);
  b = LoadBooking(server.Store(), 2);
  EXPECT_EQ(b->client_phone, "+254733000222");
  EXPECT_EQ(b->chair_station, "Chair 9");
  // With no usable stylistId the booking falls back to the generic stylist name.
  EXPECT_EQ(b->stylist_name, "Any Available Stylist");

  const std::string before = TableRows(server.Store(), "bookings");
  answer = PostJson(server, "/api/booking", R"({"clientName":"Baraka","serviceId":7})");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, R"({"ok":false,"error":"Selected salon service was not found."})");
  // A clientName that is not a string counts as missing, just like an absent one.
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
      {R"({"id":2,"status":"No_Show"})", 2, R"({"ok":true,"status":"NO_SHOW"})"},
      {R"({"id":3,"status":" no_show "})", 3, R"({"ok":true,"status":"NO_SHOW"})"},
  };
  // The cases run in order on shared rows, so each expected status depends on the cases before it.
  // A missing status becomes COMPLETED. bookingId wins over id unless it is a string. Aliases like
  // seated and canceled are mapped. No_Show and " no_show " both map to NO_SHOW, whereas no-show
  // gives BOOKED.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto answer = PostJson(server, "/api/booking-status", c.body);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, c.answer);
    // Takes the expected stored value from the case's answer so that the answer and the row are
    // checked against each other.
    const std::string stored = ParseJsonObject(c.answer)->at("status");
    EXPECT_EQ(LoadBooking(server.Store(), c.booking)->status, stored);
  }
  const std::string before = TableRows(server.Store(), "bookings");
  // A body with no id at all finds no booking and leaves every row unchanged.
  auto answer = PostJson(server, "/api/booking-status", R"({"status":"done"})");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, R"({"ok":false,"error":"Appointment record was not found."})");
  EXPECT_EQ(TableRows(server.Store(), "bookings"), before);
}

TEST(BookingRoutesTest, MoveGoesEvenOntoAClashAndNamesTheOverlaps) {
  TRunningServer server;
  PostJson(server, "/api/stylist", R"({"name":"Amina","chairNo":"Chair 4"})");
  PostJson(server, "/api/stylist", R"({"name":"Baraka","chairNo":"Chair 2"})");
  PostJson(server, "/api/service", R"({"name":"Braids","price":2500,"durationMins":120})");
  PostJson(server, "/api/service", R"({"name":"Trim","price":500,"durationMins":30})");
  auto book = [&](int stylist, int service, const char* time) {
    PostJson(server, "/api/booking",
             Json{{"clientName", "C"}, {"stylistId", stylist}, {"serviceId", service},
                  {"bookingDate", "2026-03-02"}, {"bookingTime", time}}
                 .dump());
  };
  // Braids lasts 120 minutes and Trim 30, and these durations set each booking's end time.
  book(1, 1, "09:00");  // BKG-1: Amina 09:00-11:00
  book(1, 2, "11:00");  // BKG-2: Amina 11:00-11:30, touches but does not overlap
  book(2, 2, "10:00");  // BKG-3: Baraka 10:00-10:30, to be moved onto Amina
  book(1, 2, "10:15");  // BKG-4: Amina, cancelled below: never a clash
  // Booking 4 would cover 10:15 to 10:45, but a cancelled booking is left out of clash detection.
  PostJson(server, "/api/booking-status", R"({"id":4,"status":"cancelled"})");
  const std::string year = CurrentYear();
  const std::string no3 = "BKG-" + year + "-0003";

  // Moving booking 3 (Trim, 30 minutes) to Amina at 10:45 gives 10:45 to 11:15. That overlaps
  // BKG-1 (until 11:00) and BKG-2 (from 11:00), yet the move is still saved.
  auto answer = PostJson(server, "/api/booking-move",
                         Json{{"bookingNo", no3}, {"date", "2026-03-02"}, {"time", "10:45"},
                              {"stylist", 1}}.dump());
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"ok":true,"bookingNo":")" + no3 + R"(","clashes":["BKG-)" + year +
                             R"(-0001","BKG-)" + year + R"(-0002"]})");
  auto moved = LoadBooking(server.Store(), 3);
  EXPECT_EQ(moved->stylist_name, "Amina");
  // The moved booking takes the new stylist's chair, Chair 4.
  EXPECT_EQ(moved->chair_station, "Chair 4");
  EXPECT_EQ(moved->booking_time, "10:45");

  // On another date Amina has nothing booked, so the clash list comes back empty.
  answer = PostJson(server, "/api/booking-move",
                    Json{{"bookingNo", no3}, {"date", "2026-03-03"}, {"time", "11:30"},
                         {"stylist", 1}}.dump());
  EXPECT_EQ(answer.body, R"({"ok":true,"bookingNo":")" + no3 + R"(","clashes":[]})");

  const std::string before = TableRows(server.Store(), "bookings");
  struct {
    Json body;
    const char* error;
  } refused[] = {
      {{{"bookingNo", "BKG-1999-0001"}, {"date", "2026-03-02"}, {"time", "10:00"}, {"stylist", 1}},
       "Appointment record was not found."},
      {{{"bookingNo", no3}, {"date", "2026-03-02"}, {"time", "10:00"}, {"stylist", 9}},
       "Selected stylist or barber was not found."},
      {{{"bookingNo", no3}, {"date", "2026-02-30"}, {"time", "10:00"}, {"stylist", 1}},
       "Choose the new date (YYYY-MM-DD) and time (HH:MM)."},
      {{{"bookingNo", no3}, {"date", "2026-03-02"}, {"time", "24:00"}, {"stylist", 1}},
       "Choose the new date (YYYY-MM-DD) and time (HH:MM)."},
  };
  // Each refusal covers one input: an unknown booking number, an unknown stylist, an impossible
  // date (30 February), or an hour past 23. None of them writes anything.
  for (const auto& c : refused) {
    answer = PostJson(server, "/api/booking-move", c.body.dump());
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(ParseJsonObject(answer.body)->at("error"), c.error) << c.body.dump();
  }
  EXPECT_EQ(TableRows(server.Store(), "bookings"), before);
}

}  // namespace
}  // namespace tavora
