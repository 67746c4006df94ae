/*
 * Keeps a walk-in queue and turns its head into a booking. JoinQueue checks the client, the
 * stylist and the services inside a write transaction and inserts a WAITING row. After committing,
 * it reads the queue back through ExpectedWaits to return the new client with an estimated wait.
 * LoadQueue runs the same estimate under a read transaction. SeatNextWalkIn picks the oldest
 * waiting client who fits the given stylist, inserts an IN_CHAIR booking for today and marks the
 * walk-in SEATED with that booking's number, all in one transaction.
 */
#include "store/walk_ins.h"

#include <algorithm>
#include <map>

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/booking_move.h"
#include "store/customers.h"
#include "store/numbering.h"
#include "store/retire.h"
#include "store/salon_db.h"
#include "store/services.h"
#include "store/stylists.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

// Stored as the stylist name on walk-ins and bookings that have no stylist.
constexpr const char* kAnyStylist = "Any Available Stylist";

int NowMinutes() {
  return MinutesOfDay(NowTimeOfDay());
}

// Minutes each active stylist's chair stays taken by today's booking in it: its start plus its
// service's length, from now.
std::map<int, int> ChairTimeLeft(TSalonSpaDB& store) {
  // Each active stylist starts at 0, meaning their chair is free now.
  std::map<int, int> left;
  SQLite::Statement stylists(store.Connection(), "SELECT id FROM stylists WHERE active = 1;");
  while (stylists.executeStep()) left[stylists.getColumn(0).getInt()] = 0;
  SQLite::Statement q(store.Connection(),
                      "SELECT b.stylist_id, b.booking_time, COALESCE(s.duration_mins, :dflt) "
                      "FROM bookings b LEFT JOIN services s ON s.id = b.service_id "
                      "WHERE b.status = 'IN_CHAIR' AND b.booking_date = :d;");
  q.bind(":dflt", kDefaultBookingMins);
  q.bind(":d", TodayDate());
  const int now = NowMinutes();
  while (q.executeStep()) {
    const auto found = left.find(q.getColumn(0).getInt());
    const int start = MinutesOfDay(q.getColumn(1).getString());
    // Rows whose stylist is not active, or whose time gives a negative minute count, are skipped.
    if (found == left.end() || start < 0) continue;
    // A booking that started at 10:00 (600) for 45 minutes, read at 10:20 (620), leaves 600 + 45 −
    // 620 = 25. An overrun gives a negative value, and the max with the starting 0 keeps it at 0.
    found->second = std::max(found->second, start + q.getColumn(2).getInt() - now);
  }
  return left;
}

std::vector<TWalkInRecord> WaitingWalkIns(TSalonSpaDB& store) {
  return LoadRecords(store.Connection(), kWalkInTable,
                     "WHERE status = 'WAITING' ORDER BY id;");
}

// Plays the queue forward: each client in turn takes their stylist's chair, or the chair free
// soonest when any stylist will do; their wait is when that chair frees. Bookings that have
// not started are not counted.
std::vector<TQueuedClient> ExpectedWaits(TSalonSpaDB& store) {
  std::map<int, int> free_in = ChairTimeLeft(store);
  std::vector<TQueuedClient> queue;
  for (TWalkInRecord& walk_in : WaitingWalkIns(store)) {
    auto chair = free_in.find(walk_in.stylist_id);
    // A client with no stylist, or with a stylist who is not active, takes the chair free soonest;
    // ties go to the lowest stylist id.
    if (walk_in.stylist_id == 0 || chair == free_in.end())
      chair = std::min_element(free_in.begin(), free_in.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
    int wait = 0;
    // With no active stylists the map is empty, so every wait stays 0.
    if (chair != free_in.end()) {
      wait = chair->second;
      // Example: chairs {1: 25, 2: 0}. A 30-minute any-stylist client waits 0 on chair 2, which
      // then frees in 30. The next such client waits 25 on chair 1.
      chair->second += walk_in.length_mins;
    }
    queue.push_back({std::move(walk_in), wait});
  }
  return queue;
}

std::optional<std::string> AddServices(TSalonSpaDB& store, const std::vector<int>& ids,
                                       TWalkInRecord& walk_in) {
  for (int id : ids) {
    const auto service = LoadService(store, id);
    if (!service) return "Selected salon service #" + std::to_string(id) + " was not found.";
    if (!service->active) return std::string(kRetiredServiceMessage);
    // Only the first service is kept for the booking made when the client is seated.
    if (walk_in.first_service_id == 0) walk_in.first_service_id = service->id;
    walk_in.service_names +=
        (walk_in.service_names.empty() ? "" : " + ") + service->service_name;
    // A duration of 0 or below counts as kDefaultBookingMins.
    walk_in.length_mins += service->duration_mins > 0 ? service->duration_mins : kDefaultBookingMins;
  }
  return std::nullopt;
}

std::optional<std::string> AddStylist(TSalonSpaDB& store, int stylist_id, TWalkInRecord& walk_in) {
  // Set first so that a walk-in without a stylist still carries the any-stylist name.
  walk_in.stylist_name = kAnyStylist;
  if (stylist_id <= 0) return std::nullopt;
  const auto stylist = LoadStylist(store, stylist_id);
  if (!stylist) return std::string("Selected stylist or barber was not found.");
  if (!stylist->active) return std::string(kRetiredStylistMessage);
  walk_in.stylist_id = stylist->id;
  walk_in.stylist_name = stylist->stylist_name;
  return std::nullopt;
}

TBookingRecord SeatedBooking(TSalonSpaDB& store, const TWalkInRecord& walk_in, int stylist_id) {
  TBookingRecord b;
  b.booking_no = NextDocumentNo(store, "BKG", "bookings", "booking_no");
  b.client_name = walk_in.client_name;
  b.client_phone = walk_in.client_phone;
  b.customer_id = walk_in.customer_id;
  b.stylist_name = kAnyStylist;
  b.chair_station = "Chair 1";
  // When stylist_id is 0 or no longer loads, the booking keeps the any-stylist name and "Chair 1".
  if (const auto stylist = LoadStylist(store, stylist_id)) {
    b.stylist_id = stylist->id;
    b.stylist_name = stylist->stylist_name;
    b.chair_station = stylist->chair_no;
  }
  b.service_name = "General Salon Service";
  if (const auto service = LoadService(store, walk_in.first_service_id)) {
    b.service_id = service->id;
    b.service_name = service->service_name;
    b.service_price_kes = service->price_kes;
  }
  b.booking_date = TodayDate();
  b.booking_time = NowTimeOfDay();
  b.notes = "Walk-in " + walk_in.queue_no;
  b.status = "IN_CHAIR";
  b.created_at = NowTimestamp();
  return b;
}

}  // namespace

TStoreResult<TQueuedClient> JoinQueue(TSalonSpaDB& store, const TWalkInInput& input) {
  using Result = TStoreResult<TQueuedClient>;
  TWriteTransaction tx(store);
  TWalkInRecord walk_in;
  walk_in.client_name = input.name;
  walk_in.client_phone = input.phone;
  walk_in.customer_id = Trim(input.customer_id);
  if (auto refusal = ApplySavedCustomer(store, walk_in.customer_id, walk_in.client_name,
                                        walk_in.client_phone))
    return Result::Refused(*refusal);
  walk_in.client_name = Trim(walk_in.client_name);
  if (walk_in.client_name.empty()) return Result::Refused("Enter the client's name.");
  walk_in.client_phone = NormalizePhone(walk_in.client_phone);
  if (auto refusal = AddStylist(store, input.stylist_id, walk_in)) return Result::Refused(*refusal);
  if (auto refusal = AddServices(store, input.service_ids, walk_in))
    return Result::Refused(*refusal);
  // Covers a client who chose no services.
  if (walk_in.length_mins == 0) walk_in.length_mins = kDefaultBookingMins;
  walk_in.queue_no = NextDocumentNo(store, "WLK", "walk_ins", "queue_no");
  walk_in.joined_at = NowTimestamp();
  walk_in.status = "WAITING";
  const int id = static_cast<int>(InsertRecord(store.Connection(), kWalkInTable, walk_in));
  tx.Commit();
  // Runs after the commit. The new row is WAITING, so it is normally found, and the throw handles
  // the case where it is not.
  for (TQueuedClient& queued : ExpectedWaits(store))
    if (queued.walk_in.id == id) return Result::Done(std::move(queued));
  throw std::runtime_error("The queued client could not be read back.");
}

std::vector<TQueuedClient> LoadQueue(TSalonSpaDB& store) {
  TReadTransaction read(store);
  return ExpectedWaits(store);
}

TStoreResult<TWalkInRecord> SeatNextWalkIn(TSalonSpaDB& store, int stylist_id) {
  using Result = TStoreResult<TWalkInRecord>;
  TWriteTransaction tx(store);
  if (stylist_id > 0 && !LoadStylist(store, stylist_id))
    return Result::Refused("Selected stylist or barber was not found.");
  std::optional<TWalkInRecord> next;
  for (TWalkInRecord& waiting : WaitingWalkIns(store))
    if (stylist_id <= 0 || waiting.stylist_id == 0 || waiting.stylist_id == stylist_id) {
      next = std::move(waiting);
      break;
    }
  if (!next) return Result::Refused("No client is waiting.");
  const TBookingRecord booking =
      SeatedBooking(store, *next, stylist_id > 0 ? stylist_id : next->stylist_id);
  InsertRecord(store.Connection(), kBookingTable, booking);
  SQLite::Statement seat(store.Connection(),
                         "UPDATE walk_ins SET status = 'SEATED', booking_no = :bn WHERE id = :id;");
  seat.bind(":bn", booking.booking_no);
  seat.bind(":id", next->id);
  seat.exec();
  tx.Commit();
  // Brings the returned copy in line with the updated row.
  next->status = "SEATED";
  next->booking_no = booking.booking_no;
  return Result::Done(std::move(*next));
}

}  // namespace tavora
