/*
 * Tests booking creation, loading and status changes on a new database in a temporary folder for
 * each test. It covers the defaults and trimming applied to a bare booking, yearly BKG numbering,
 * copying the stylist's and service's details at booking time, refusals that write nothing, the
 * mapping from status words to stored statuses, and refusals for unknown ids.
 */
#include "store/bookings.h"

#include <gtest/gtest.h>

#include <regex>

#include "common/clock.h"
#include "store/services.h"
#include "store/stylists.h"
#include "support/table_rows.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TableRows;
using testing::TTempAppFolder;

class BookingsTest : public ::testing::Test {
 protected:
  // Records a test failure with the store's error if creation is refused, but still returns the
  // record so the test can go on.
  TBookingRecord Book(const TBookingInput& in) {
    const auto created = CreateBooking(db_, in);
    EXPECT_TRUE(created.ok) << created.error;
    return created.record;
  }

  TTempAppFolder folder_;
  // Declared after folder_, so the folder exists before the database opens in it.
  TSalonSpaDB db_{folder_.DatabasePath()};
};

TEST_F(BookingsTest, BookingWithoutChoicesGetsTheDefaults) {
  // Fields in order: client name, phone, stylist id, service id, date, time, chair, notes. Zero
  // ids and empty strings ask for the defaults, and text fields are trimmed.
  const TBookingRecord b = Book({"  Wanjiku ", "0722 000 111", 0, 0, "", "", "", " VIP \n"});
  EXPECT_EQ(b.id, 1);
  // Numbers read BKG-, the current year, and a four-digit sequence; the second booking below gets
  // 0002.
  EXPECT_EQ(b.booking_no, "BKG-" + CurrentYear() + "-0001");
  EXPECT_EQ(b.client_name, "Wanjiku");
  // Spaces are dropped, and the leading 0 of the local number is replaced by +254.
  EXPECT_EQ(b.client_phone, "+254722000111");
  EXPECT_EQ(b.stylist_name, "Any Available Stylist");
  EXPECT_EQ(b.service_name, "General Salon Service");
  EXPECT_EQ(b.service_price_kes, 0);
  EXPECT_EQ(b.chair_station, "Chair 1");
  EXPECT_EQ(b.notes, "VIP");
  EXPECT_EQ(b.status, "BOOKED");
  EXPECT_EQ(b.sale_receipt_no, "");
  // An empty date and time are filled with the current ones, in these shapes.
  EXPECT_TRUE(std::regex_match(b.booking_date, std::regex(R"(\d{4}-\d\d-\d\d)")));
  EXPECT_TRUE(std::regex_match(b.booking_time, std::regex(R"(\d\d:\d\d)")));
  EXPECT_EQ(Book({"Achieng", "", 0, 0, " 2025-12-24 ", " 9am ", "", ""}).booking_no,
            "BKG-" + CurrentYear() + "-0002");
  // The time is trimmed but not parsed or reformatted.
  EXPECT_EQ(LoadBooking(db_, 2)->booking_time, "9am");  // stored as typed
}

TEST_F(BookingsTest, CopiesStylistChairServiceNameAndPrice) {
  // Id 0 saves a new stylist, and .record carries the new id.
  const int stylist = SaveStylist(db_, {0, "Amina", "", "", "Chair 4", 40}).record;
  const int service = SaveService(db_, {0, "BRAID", "Box Braids", "", 2500.5, 120}).record;
  const TBookingRecord own_chair = Book({"Wanjiku", "", stylist, service, "", "", "", ""});
  EXPECT_EQ(own_chair.stylist_id, stylist);
  EXPECT_EQ(own_chair.stylist_name, "Amina");
  EXPECT_EQ(own_chair.chair_station, "Chair 4");
  EXPECT_EQ(own_chair.service_id, service);
  EXPECT_EQ(own_chair.service_name, "Box Braids");
  EXPECT_DOUBLE_EQ(own_chair.service_price_kes, 2500.5);
  // A chair typed on the booking, trimmed, wins over the stylist's own chair.
  EXPECT_EQ(Book({"Achieng", "", stylist, 0, "", "", " Wash Bay ", ""}).chair_station,
            "Wash Bay");

  // Renaming and repricing the service afterwards must not reach the booking, because name and
  // price were copied when it was made.
  SaveService(db_, {service, "BRAID", "Knotless Braids", "", 3000, 120});
  const auto kept = LoadBooking(db_, own_chair.id);
  EXPECT_EQ(kept->service_name, "Box Braids");
  EXPECT_DOUBLE_EQ(kept->service_price_kes, 2500.5);
}

TEST_F(BookingsTest, RefusalsWriteNothing) {
  // A whitespace-only name counts as empty, and id 9 matches no stylist or service.
  struct Case {
    TBookingInput in;
    const char* error;
  } cases[] = {
      {{" \t", "", 0, 0, "", "", "", ""}, "Please enter the client name for this appointment."},
      {{"Wanjiku", "", 9, 0, "", "", "", ""}, "Selected stylist or barber was not found."},
      {{"Wanjiku", "", 0, 9, "", "", "", ""}, "Selected salon service was not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const auto created = CreateBooking(db_, c.in);
    EXPECT_FALSE(created.ok);
    EXPECT_EQ(created.error, c.error);
    // The table must still be empty after each refusal.
    EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM bookings;"), 0);
  }
}

TEST_F(BookingsTest, StatusWordsMapToTheStoredStatus) {
  // Matching ignores case and surrounding spaces. Several words map to each stored status, while
  // "in chair" with a space, "no-show" and an empty word all fall back to BOOKED.
  struct Case {
    const char* word;
    const char* status;
  } cases[] = {
      {"complete", "COMPLETED"}, {" Completed ", "COMPLETED"}, {"done", "COMPLETED"},
      {"cancel", "CANCELLED"},   {"canceled", "CANCELLED"},    {"CANCELLED", "CANCELLED"},
      {"seated", "IN_CHAIR"},    {"in_chair", "IN_CHAIR"},     {"Checked_In", "IN_CHAIR"},
      {"no-show", "BOOKED"},     {"", "BOOKED"},               {"in chair", "BOOKED"},
  };
  const int id = Book({"Wanjiku", "", 0, 0, "", "", "", ""}).id;
  // Setting a receipt directly lets the loop check that no status change ever clears it.
  db_.Connection().exec("UPDATE bookings SET sale_receipt_no = 'SLN-2025-0001';");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const auto changed = SetBookingStatus(db_, id, c.word);
    ASSERT_TRUE(changed.ok);
    EXPECT_EQ(changed.record, c.status);
    const auto b = LoadBooking(db_, id);
    EXPECT_EQ(b->status, c.status);
    EXPECT_EQ(b->sale_receipt_no, "SLN-2025-0001");
  }
}

TEST_F(BookingsTest, StatusOfMissingBookingIsRefused) {
  Book({"Wanjiku", "", 0, 0, "", "", "", ""});
  const std::string before = TableRows(db_, "bookings");
  // Id 0, a negative id and one past the only booking are all refused, and the table snapshot must
  // stay identical.
  for (int id : {0, -1, 2}) {
    SCOPED_TRACE(id);
    const auto changed = SetBookingStatus(db_, id, "done");
    EXPECT_FALSE(changed.ok);
    EXPECT_EQ(changed.error, "Appointment record was not found.");
    EXPECT_EQ(TableRows(db_, "bookings"), before);
  }
}

}  // namespace
}  // namespace tavora
