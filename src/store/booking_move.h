// Moving an appointment to another time or stylist from the calendar, and the clashes that
// leaves: the stylist's other open bookings it overlaps, by the length of their services.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

// How long a booking or walk-in holds the chair when its service names no length.
inline constexpr int kDefaultBookingMins = 45;

struct TBookingMove {
  std::string booking_no;
  std::string date;  // "YYYY-MM-DD"
  std::string time;  // "HH:MM"
  int stylist_id = 0;
};

// The booking numbers of the stylist's open bookings (booked or in the chair) that overlap the
// given booking where it now stands.
struct TMovedBooking {
  std::string booking_no;
  std::vector<std::string> clashes;
};

// Moves the booking even onto a clash (as a clashing new booking is taken); the stylist's
// chair goes with it. Refuses an unknown booking or stylist, a retired stylist and a date or
// time that is not a real one, changing nothing.
TStoreResult<TMovedBooking> MoveBooking(TSalonSpaDB& store, const TBookingMove& move);

// Minutes after midnight of "H:MM" or "HH:MM" (seconds after it are ignored); -1 when the text
// is no time of day.
int MinutesOfDay(const std::string& time);

}  // namespace tavora
