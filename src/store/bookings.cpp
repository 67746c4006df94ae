#include "store/bookings.h"

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/numbering.h"
#include "store/salon_db.h"
#include "store/services.h"
#include "store/stylists.h"

namespace tavora {

std::optional<TBookingRecord> LoadBooking(TSalonSpaDB& store, int id) {
  if (id < 1) return std::nullopt;
  SQLite::Statement q(store.Connection(), "SELECT * FROM bookings WHERE id = :id LIMIT 1;");
  q.bind(":id", id);
  if (!q.executeStep()) return std::nullopt;
  TBookingRecord r;
  r.id = q.getColumn("id").getInt();
  r.booking_no = q.getColumn("booking_no").getString();
  r.client_name = q.getColumn("client_name").getString();
  r.client_phone = q.getColumn("client_phone").getString();
  r.stylist_id = q.getColumn("stylist_id").getInt();
  r.stylist_name = q.getColumn("stylist_name").getString();
  r.service_id = q.getColumn("service_id").getInt();
  r.service_name = q.getColumn("service_name").getString();
  r.service_price_kes = q.getColumn("service_price_kes").getDouble();
  r.booking_date = q.getColumn("booking_date").getString();
  r.booking_time = q.getColumn("booking_time").getString();
  r.chair_station = q.getColumn("chair_station").getString();
  r.notes = q.getColumn("notes").getString();
  r.status = q.getColumn("status").getString();
  r.sale_receipt_no = q.getColumn("sale_receipt_no").getString();
  r.created_at = q.getColumn("created_at").getString();
  return r;
}

TStoreResult<TBookingRecord> CreateBooking(TSalonSpaDB& store, const TBookingInput& input) {
  using Result = TStoreResult<TBookingRecord>;
  const std::string client = Trim(input.client_name);
  if (client.empty()) return Result::Refused("Please enter the client name for this appointment.");

  TWriteTransaction tx(store);
  std::string stylist_name = "Any Available Stylist";
  std::string chair = Trim(input.chair);
  if (input.stylist_id > 0) {
    const auto stylist = LoadStylist(store, input.stylist_id);
    if (!stylist) return Result::Refused("Selected stylist or barber was not found.");
    stylist_name = stylist->stylist_name;
    if (chair.empty()) chair = stylist->chair_no;
  }
  if (chair.empty()) chair = "Chair 1";

  // Name and price are copied now, so later catalogue edits leave the booking as made.
  std::string service_name = "General Salon Service";
  double price = 0;
  if (input.service_id > 0) {
    const auto service = LoadService(store, input.service_id);
    if (!service) return Result::Refused("Selected salon service was not found.");
    service_name = service->service_name;
    price = service->price_kes;
  }

  std::string date = Trim(input.date);
  if (date.empty()) date = TodayDate();
  std::string time = Trim(input.time);
  if (time.empty()) time = NowTimeOfDay();

  SQLite::Statement insert(
      store.Connection(),
      "INSERT INTO bookings (booking_no, client_name, client_phone, stylist_id, stylist_name,   "
      "service_id, service_name, service_price_kes, booking_date, booking_time, chair_station,   "
      "notes, status, sale_receipt_no, created_at) VALUES (:bn, :cn, :cp, :stid, :stnm, :svid, "
      ":svnm, :svpr, :bd, :bt, :ch, :nt, 'BOOKED', '', :ca);");
  insert.bind(":bn", NextDocumentNo(store, "BKG", "bookings", "booking_no"));
  insert.bind(":cn", client);
  insert.bind(":cp", NormalizePhone(input.client_phone));
  insert.bind(":stid", input.stylist_id);
  insert.bind(":stnm", stylist_name);
  insert.bind(":svid", input.service_id);
  insert.bind(":svnm", service_name);
  insert.bind(":svpr", RoundMoney(price));
  insert.bind(":bd", date);
  insert.bind(":bt", time);
  insert.bind(":ch", chair);
  insert.bind(":nt", Trim(input.notes));
  insert.bind(":ca", NowTimestamp());
  insert.exec();
  const int id = static_cast<int>(store.Connection().getLastInsertRowid());
  tx.Commit();
  return Result::Done(*LoadBooking(store, id));
}

std::string CanonicalBookingStatus(const std::string& word) {
  const std::string w = UpperAscii(Trim(word));
  if (w == "COMPLETE" || w == "COMPLETED" || w == "DONE") return "COMPLETED";
  if (w == "CANCEL" || w == "CANCELLED" || w == "CANCELED") return "CANCELLED";
  if (w == "IN_CHAIR" || w == "SEATED" || w == "CHECKED_IN") return "IN_CHAIR";
  return "BOOKED";
}

TStoreResult<std::string> SetBookingStatus(TSalonSpaDB& store, int id, const std::string& word) {
  using Result = TStoreResult<std::string>;
  TWriteTransaction tx(store);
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
