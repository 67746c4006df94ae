/*
 * Creates bookings and changes their status, each inside a write transaction. CreateBooking fills
 * blanks from a saved customer, resolves stylist, chair, service, date and time with defaults,
 * copies names and price into the record, numbers it and inserts it, then reads the row back with
 * LoadBooking. SetBookingStatus maps a free status word to a stored one through
 * CanonicalBookingStatus.
 */
#include "store/bookings.h"

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/customers.h"
#include "store/numbering.h"
#include "store/retire.h"
#include "store/salon_db.h"
#include "store/services.h"
#include "store/stylists.h"
#include "store/table_maps.h"

namespace tavora {

std::optional<TBookingRecord> LoadBooking(TSalonSpaDB& store, int id) {
  // Ids below 1 are answered without a query.
  if (id < 1) return std::nullopt;
  SQLite::Statement q(store.Connection(), SelectSql(kBookingTable, "WHERE id = :id LIMIT 1;"));
  q.bind(":id", id);
  if (!q.executeStep()) return std::nullopt;
  return ReadRecord(q, kBookingTable);
}

TStoreResult<TBookingRecord> CreateBooking(TSalonSpaDB& store, const TBookingInput& input) {
  using Result = TStoreResult<TBookingRecord>;
  TWriteTransaction tx(store);
  std::string client = input.client_name, phone = input.client_phone;
  // May fill client and phone from the saved customer; a refusal ends before anything is written.
  if (auto refusal = ApplySavedCustomer(store, Trim(input.customer_id), client, phone))
    return Result::Refused(*refusal);
  client = Trim(client);
  // Checked after the saved customer, so a blank name is accepted when the customer supplies one.
  if (client.empty()) return Result::Refused("Please enter the client name for this appointment.");

  std::string stylist_name = "Any Available Stylist";
  std::string chair = Trim(input.chair);
  // A stylist_id of 0 or less keeps the "any available" name and leaves the chair to the input or
  // the default.
  if (input.stylist_id > 0) {
    const auto stylist = LoadStylist(store, input.stylist_id);
    if (!stylist) return Result::Refused("Selected stylist or barber was not found.");
    if (!stylist->active) return Result::Refused(kRetiredStylistMessage);
    stylist_name = stylist->stylist_name;
    // A chair given in the input wins over the stylist's chair.
    if (chair.empty()) chair = stylist->chair_no;
  }
  // With no stylist and no chair, or a stylist whose chair is blank, the booking gets "Chair 1".
  if (chair.empty()) chair = "Chair 1";

  // Name and price are copied now, so later catalogue edits leave the booking as made.
  std::string service_name = "General Salon Service";
  double price = 0;
  if (input.service_id > 0) {
    const auto service = LoadService(store, input.service_id);
    if (!service) return Result::Refused("Selected salon service was not found.");
    if (!service->active) return Result::Refused(kRetiredServiceMessage);
    service_name = service->service_name;
    price = service->price_kes;
  }

  std::string date = Trim(input.date);
  if (date.empty()) date = TodayDate();
  std::string time = Trim(input.time);
  if (time.empty()) time = NowTimeOfDay();

  TBookingRecord r;
  // Numbered inside the transaction, so two bookings made at once cannot draw the same number.
  r.booking_no = NextDocumentNo(store, "BKG", "bookings", "booking_no");
  r.client_name = client;
  r.client_phone = NormalizePhone(phone);
  r.customer_id = Trim(input.customer_id);
  r.stylist_id = input.stylist_id;
  r.stylist_name = stylist_name;
  r.service_id = input.service_id;
  r.service_name = service_name;
  r.service_price_kes = RoundMoney(price);
  r.booking_date = date;
  r.booking_time = time;
  r.chair_station = chair;
  r.notes = Trim(input.notes);
  r.status = "BOOKED";
  r.created_at = NowTimestamp();
  const int id = static_cast<int>(InsertRecord(store.Connection(), kBookingTable, r));
  tx.Commit();
  // Reads back the row just inserted, so the caller gets the values as stored.
  return Result::Done(*LoadBooking(store, id));
}

std::string CanonicalBookingStatus(const std::string& word) {
  const std::string w = UpperAscii(Trim(word));
  // Each group of synonyms maps to one stored status; "done" becomes COMPLETED.
  if (w == "COMPLETE" || w == "COMPLETED" || w == "DONE") return "COMPLETED";
  if (w == "CANCEL" || w == "CANCELLED" || w == "CANCELED") return "CANCELLED";
  if (w == "IN_CHAIR" || w == "SEATED" || w == "CHECKED_IN") return "IN_CHAIR";
  if (w == "NO_SHOW") return "NO_SHOW";
  // Any other word, empty included, gives BOOKED.
  return "BOOKED";
}

TStoreResult<std::string> SetBookingStatus(TSalonSpaDB& store, int id, const std::string& word) {
  using Result = TStoreResult<std::string>;
  TWriteTransaction tx(store);
  // Checked inside the transaction, so an unknown id is refused with no update.
  if (!LoadBooking(store, id)) return Result::Refused("Appointment record was not found.");
  const std::string status = CanonicalBookingStatus(word);
  SQLite::Statement update(store.Connection(), "UPDATE bookings SET status = :st WHERE id = :id;");
  update.bind(":st", status);
  update.bind(":id", id);
  update.exec();
  tx.Commit();
  return Result::Done(status);
}

}  // namespace tavora
