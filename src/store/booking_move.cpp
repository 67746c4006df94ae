/*
 * Moves a booking to a new date, time and stylist within one write transaction, then reports which
 * of the stylist's open bookings that day overlap it. MoveBooking finds the booking by number in
 * any case, checks the stylist, date and time, and updates the row. OpenSlots then reads the
 * stylist's BOOKED and IN_CHAIR bookings for the day and ClashesOf compares them with the moved
 * one. The slots are read after the update inside the transaction, so the moved booking appears at
 * its new place.
 */
#include "store/booking_move.h"

#include <cstdio>

#include "common/date_period.h"
#include "common/text.h"
#include "store/retire.h"
#include "store/salon_db.h"
#include "store/stylists.h"

namespace tavora {
namespace {

using Result = TStoreResult<TMovedBooking>;

// One open booking of a stylist on a day: where it starts and how long its service takes.
struct TSlot {
  int id = 0;
  std::string booking_no;
  // -1 when the stored time cannot be read; such a slot never clashes.
  int start = -1;
  int length = kDefaultBookingMins;
};

std::vector<TSlot> OpenSlots(TSalonSpaDB& store, int stylist_id, const std::string& date) {
  SQLite::Statement q(store.Connection(),
                      "SELECT b.id, b.booking_no, b.booking_time, COALESCE(s.duration_mins, :dflt) "
                      "FROM bookings b LEFT JOIN services s ON s.id = b.service_id "
                      "WHERE b.stylist_id = :st AND b.booking_date = :d AND b.status IN "
                      "('BOOKED', 'IN_CHAIR') ORDER BY b.booking_time, b.id;");
  q.bind(":dflt", kDefaultBookingMins);
  q.bind(":st", stylist_id);
  q.bind(":d", date);
  std::vector<TSlot> slots;
  while (q.executeStep()) {
    // COALESCE gives the default when there is no service or it has no duration; a zero or
    // negative length also falls back to it.
    const int length = q.getColumn(3).getInt();
    slots.push_back({q.getColumn(0).getInt(), q.getColumn(1).getString(),
                     MinutesOfDay(q.getColumn(2).getString()),
                     length > 0 ? length : kDefaultBookingMins});
  }
  return slots;
}

std::vector<std::string> ClashesOf(const std::vector<TSlot>& slots, int booking_id) {
  const TSlot* moved = nullptr;
  for (const TSlot& slot : slots)
    if (slot.id == booking_id) moved = &slot;
  std::vector<std::string> clashes;
  // A moved booking that is not open (completed, say) is not among the slots, and gives no
  // clashes.
  if (!moved || moved->start < 0) return clashes;
  for (const TSlot& other : slots) {
    if (other.id == booking_id || other.start < 0) continue;
    // Overlap of the spans [start, start + length): moved 10:00 for 45 is 600..645, so one at
    // 10:30 (630) clashes while one at 10:45 (645) does not.
    if (other.start < moved->start + moved->length && moved->start < other.start + other.length)
      clashes.push_back(other.booking_no);
  }
  return clashes;
}

// The booking's id and its number as stored; id 0 when none has the number (any case).
std::pair<int, std::string> FindBooking(TSalonSpaDB& store, const std::string& booking_no) {
  SQLite::Statement q(store.Connection(),
                      "SELECT id, booking_no FROM bookings WHERE UPPER(booking_no) = :no LIMIT 1;");
  // Trimmed and uppercased, so " bkg-7 " finds "BKG-7"; the stored spelling is returned.
  q.bind(":no", UpperAscii(Trim(booking_no)));
  if (!q.executeStep()) return {0, ""};
  return {q.getColumn(0).getInt(), q.getColumn(1).getString()};
}

}  // namespace

int MinutesOfDay(const std::string& time) {
  int h = -1, m = -1;
  // %2d reads at most two digits per field: "9:05" gives 545 and "09:05:30" gives 545 as well.
  if (std::sscanf(time.c_str(), "%2d:%2d", &h, &m) != 2) return -1;
  if (h < 0 || h > 23 || m < 0 || m > 59) return -1;
  return h * 60 + m;
}

TStoreResult<TMovedBooking> MoveBooking(TSalonSpaDB& store, const TBookingMove& move) {
  // Every refusal returns before the update, so a refused move writes nothing.
  TWriteTransaction tx(store);
  const auto [id, stored_no] = FindBooking(store, move.booking_no);
  if (id == 0) return Result::Refused("Appointment record was not found.");
  const auto stylist = LoadStylist(store, move.stylist_id);
  if (!stylist) return Result::Refused("Selected stylist or barber was not found.");
  if (!stylist->active) return Result::Refused(kRetiredStylistMessage);
  const std::string date = Trim(move.date), time = Trim(move.time);
  // The length of 5 requires "HH:MM", so "9:05", which MinutesOfDay accepts, is refused here.
  if (!IsCalendarDate(date) || time.size() != 5 || MinutesOfDay(time) < 0)
    return Result::Refused("Choose the new date (YYYY-MM-DD) and time (HH:MM).");

  SQLite::Statement update(store.Connection(),
                           "UPDATE bookings SET booking_date = :d, booking_time = :t, "
                           "stylist_id = :st, stylist_name = :name, chair_station = :chair "
                           "WHERE id = :id;");
  update.bind(":d", date);
  update.bind(":t", time);
  update.bind(":st", stylist->id);
  update.bind(":name", stylist->stylist_name);
  // The new stylist's chair replaces the booking's chair.
  update.bind(":chair", stylist->chair_no);
  update.bind(":id", id);
  update.exec();
  TMovedBooking moved;
  moved.booking_no = stored_no;
  moved.clashes = ClashesOf(OpenSlots(store, stylist->id, date), id);
  tx.Commit();
  return Result::Done(std::move(moved));
}

}  // namespace tavora
