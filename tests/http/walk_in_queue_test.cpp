// The walk-in queue through the real server, on a pinned clock: expected waits from the chair
// in use and the clients ahead, seating the next client, and the refusals.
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

class WalkInQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stylists 1 and 2 are in different chairs. Service 1 takes 120 minutes and service 2 takes
    // 30.
    PostJson(server_, "/api/stylist", R"({"name":"Amina","chairNo":"Chair 4"})");  // 1
    PostJson(server_, "/api/stylist", R"({"name":"Baraka","chairNo":"Chair 2"})");  // 2
    PostJson(server_, "/api/service", R"({"name":"Braids","price":2500,"durationMins":120})");
    PostJson(server_, "/api/service", R"({"name":"Trim","price":500,"durationMins":30})");
    // Amina has had a client in the chair for braids since 09:30: free at 11:30.
    PostJson(server_, "/api/booking",
             R"({"clientName":"Zawadi","stylistId":1,"serviceId":1,"bookingDate":"2026-05-04",)"
             R"("bookingTime":"09:30"})");
    // With booking 1 in the chair since 09:30 for 120 minutes, stylist 1 is free at 11:30.
    PostJson(server_, "/api/booking-status", R"({"id":1,"status":"in_chair"})");
  }
  Json WalkIn(const Json& body) {
    return ParseJsonOrDiscarded(PostJson(server_, "/api/walk-in", body.dump()).body);
  }
  Json Queue() { return ParseJsonOrDiscarded(server_.Client().Get("/api/queue")->body); }

  // Declared before the server, so time is pinned at 10:00 before the server starts.
  TPinnedClock clock_{"2026-05-04 10:00:00"};
  TRunningServer server_;
};

TEST_F(WalkInQueueTest, WaitsCountTheChairInUseAndTheClientsAheadFirstComeFirst) {
  const Json trim = Json::array({{{"serviceId", 2}}});
  struct {
    Json body;
    int wait;
  } cases[] = {
      {{{"name", "Njeri"}, {"services", trim}, {"stylist", 1}}, 90},  // after the braids
      {{{"name", "Kamau"}, {"services", trim}, {"stylist", 1}}, 120},  // and after Njeri
      {{{"name", "Otieno"}, {"services", Json::array({{{"serviceId", 1}}})}}, 0},  // Baraka free
      {{{"name", "Wambui"}, {"services", trim}}, 120},  // Baraka after Otieno, Amina at 120 too
  };
  int n = 0;
  for (const auto& c : cases) {
    const Json answer = WalkIn(c.body);
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(answer["queueNo"], "WLK-2026-000" + std::to_string(++n));
    EXPECT_EQ(answer["expectedWaitMins"], c.wait) << c.body.dump();
  }
  // At 10:30 the first wait falls from 90 to 60, so waits are worked out at read time, while
  // joinedAt keeps the joining time.
  clock_.Set("2026-05-04 10:30:00");
  const Json queue = Queue()["queue"];
  ASSERT_EQ(queue.size(), 4u);
  EXPECT_EQ(queue[0], (Json{{"queueNo", "WLK-2026-0001"}, {"name", "Njeri"}, {"stylist", "Amina"},
                            {"services", "Trim"}, {"expectedWaitMins", 60},
                            {"joinedAt", "2026-05-04 10:00:00"}}));
  // A client who chose no stylist is listed under this fixed label.
  EXPECT_EQ(queue[2]["stylist"], "Any Available Stylist");
}

TEST_F(WalkInQueueTest, NextSeatsTheFirstClientForTheStylistAsABookingInTheChair) {
  const Json trim = Json::array({{{"serviceId", 2}}});
  WalkIn({{"name", "Njeri"}, {"services", trim}, {"stylist", 1}});
  WalkIn({{"name", "Kamau"}, {"phone", "0711000222"}, {"services", trim}});
  // Stylist 2 skips the first client, who is tied to stylist 1, and seats the client who chose no
  // one. The booking number is 2 because SetUp made booking 1.
  auto seated = PostJson(server_, "/api/queue-next", R"({"stylist":2})");
  EXPECT_EQ(seated.body, R"({"ok":true,"queueNo":"WLK-2026-0002","bookingNo":"BKG-2026-0002"})");
  const auto booking = LoadBooking(server_.Store(), 2);
  EXPECT_EQ(booking->status, "IN_CHAIR");
  EXPECT_EQ(booking->client_name, "Kamau");
  // The phone is stored in international form.
  EXPECT_EQ(booking->client_phone, "+254711000222");
  EXPECT_EQ(booking->stylist_name, "Baraka");
  EXPECT_EQ(booking->service_name, "Trim");
  // The booking time is the current clock time.
  EXPECT_EQ(booking->booking_time, "10:00");
  ASSERT_EQ(Queue()["queue"].size(), 1u);
  // With no stylist given, the first remaining client is seated. Once the queue is empty, the
  // answer is an error.
  EXPECT_EQ(PostJson(server_, "/api/queue-next", "{}").body,
            R"({"ok":true,"queueNo":"WLK-2026-0001","bookingNo":"BKG-2026-0003"})");
  EXPECT_EQ(PostJson(server_, "/api/queue-next", "{}").body,
            R"({"ok":false,"error":"No client is waiting."})");
}

TEST_F(WalkInQueueTest, RefusalsLeaveTheQueueAsItWas) {
  struct {
    Json body;
    const char* error;
  } cases[] = {
      {{{"name", "  "}}, "Enter the client's name."},
      {{{"name", "Njeri"}, {"customerId", "CUST-404"}}, nullptr},
      {{{"name", "Njeri"}, {"stylist", 9}}, "Selected stylist or barber was not found."},
      {{{"name", "Njeri"}, {"services", Json::array({{{"serviceId", 9}}})}},
       "Selected salon service #9 was not found."},
  };
  for (const auto& c : cases) {
    const Json answer = WalkIn(c.body);
    EXPECT_EQ(answer["ok"], false) << c.body.dump();
    if (c.error) EXPECT_EQ(answer["error"], c.error);
  }
  // No refusal may leave a row in the walk_ins table.
  EXPECT_EQ(TableRows(server_.Store(), "walk_ins"), "");
}

}  // namespace
}  // namespace tavora
