/*
 * Builds a client's card from the sales, bookings and note tables, answers the quick search at the
 * chair, and stores journal notes. Each card figure is its own statement, bound to the customer
 * through ForCustomer, and ClientCardFigures gathers them into one JSON object in a fixed
 * sequence. SearchClients runs AddMatches twice, sharing a set of ids already seen and the growing
 * answer, so prefix matches come before other matches and no client appears twice. AddClientNote
 * is the only writer.
 */
#include "store/client_card.h"

#include <set>

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/customers.h"
#include "store/salon_db.h"
#include "store/sales.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

// Binds only ":cid"; a caller with more parameters binds them on the returned statement, as
// Upcoming does with ":today".
SQLite::Statement ForCustomer(TSalonSpaDB& store, const std::string& sql,
                              const std::string& customer_id) {
  SQLite::Statement q(store.Connection(), sql);
  q.bind(":cid", customer_id);
  return q;
}

// An aggregate without GROUP BY always yields one row, so the step is not checked; a client with
// no sales gets 0 visits, 0 spend and empty first and last visit dates through COALESCE.
void AddVisitFigures(TSalonSpaDB& store, const std::string& id, Json& card) {
  auto q = ForCustomer(store,
                       "SELECT COUNT(*), COALESCE(SUM(total_amount_kes), 0), "
                       "COALESCE(MIN(sale_date), ''), COALESCE(MAX(sale_date), '') FROM sales "
                       "WHERE customer_id = :cid;",
                       id);
  q.executeStep();
  card["visits"] = q.getColumn(0).getInt();
  card["lifetimeSpendKES"] = RoundMoney(q.getColumn(1).getDouble());
  card["firstVisit"] = q.getColumn(2).getString();
  card["lastVisit"] = q.getColumn(3).getString();
}

// The stylist with most of the client's sales; of two with as many, the one seen last. House
// sales have no stylist.
std::string FavouriteStylist(TSalonSpaDB& store, const std::string& id) {
  auto q = ForCustomer(store,
                       "SELECT stylist_name FROM sales WHERE customer_id = :cid AND stylist_id > 0 "
                       "GROUP BY stylist_id ORDER BY COUNT(*) DESC, MAX(id) DESC LIMIT 1;",
                       id);
  // No row when the client has no sales with a stylist, which gives an empty name.
  return q.executeStep() ? q.getColumn(0).getString() : "";
}

int NoShows(TSalonSpaDB& store, const std::string& id) {
  auto q = ForCustomer(
      store, "SELECT COUNT(*) FROM bookings WHERE customer_id = :cid AND status = 'NO_SHOW';", id);
  // COUNT always yields one row, so 0 no-shows needs no special case.
  q.executeStep();
  return q.getColumn(0).getInt();
}

// Every line of the sale in one line of text: "Braids x2, Shampoo".
std::string ItemsLine(TSalonSaleRecord& sale) {
  // The line is built from the parsed items; when there are none, the sale's service name stands
  // in.
  ParseSaleItems(sale);
  std::string line;
  for (const TSaleLineItem& item : sale.items) {
    if (!line.empty()) line += ", ";
    line += item.name;
    // The tolerance lets a stored quantity near 1 print as just the name, while a quantity of 2
    // gives "Braids x2".
    if (item.qty > 1.0001 || item.qty < 0.9999) line += " x" + FormatQty(item.qty);
  }
  return line.empty() ? sale.service_name : line;
}

Json History(TSalonSpaDB& store, const std::string& id) {
  // Newest first by id, capped at kCardHistoryEntries (50); the cap is a constant, so it is joined
  // into the SQL text rather than bound.
  auto q = ForCustomer(store,
                       "SELECT receipt_no, sale_date, total_amount_kes, items_json, stylist_name, "
                       "service_name FROM sales WHERE customer_id = :cid ORDER BY id DESC LIMIT " +
                           std::to_string(kCardHistoryEntries) + ";",
                       id);
  Json history = Json::array();
  while (q.executeStep()) {
    // Only the two members that ItemsLine reads are filled.
    TSalonSaleRecord sale;
    sale.items_json = q.getColumn(3).getString();
    sale.service_name = q.getColumn(5).getString();
    history.push_back({{"receiptNo", q.getColumn(0).getString()},
                       {"date", q.getColumn(1).getString()},
                       {"totalKES", q.getColumn(2).getDouble()},
                       {"items", ItemsLine(sale)},
                       {"stylist", q.getColumn(4).getString()}});
  }
  return history;
}

Json Upcoming(TSalonSpaDB& store, const std::string& id, const std::string& today) {
  auto q = ForCustomer(store,
                       "SELECT booking_no, booking_date, booking_time, service_name, stylist_name "
                       "FROM bookings WHERE customer_id = :cid AND status = 'BOOKED' AND "
                       "booking_date >= :today ORDER BY booking_date, booking_time, id;",
                       id);
  // The dates are compared as text, which keeps date order when both are "YYYY-MM-DD".
  q.bind(":today", today);
  Json upcoming = Json::array();
  while (q.executeStep())
    upcoming.push_back({{"bookingNo", q.getColumn(0).getString()},
                        {"date", q.getColumn(1).getString()},
                        {"time", q.getColumn(2).getString()},
                        {"service", q.getColumn(3).getString()},
                        {"stylist", q.getColumn(4).getString()}});
  return upcoming;
}

Json Journal(TSalonSpaDB& store, const std::string& id) {
  auto q = ForCustomer(store,
                       SelectSql(kClientNoteTable, "WHERE customer_id = :cid ORDER BY id DESC;"),
                       id);
  Json journal = Json::array();
  while (q.executeStep()) journal.push_back(RecordJson(kClientNoteTable, ReadRecord(q, kClientNoteTable)));
  return journal;
}

// The last nine digits at most: "+254 722 123456" and "0722 123456" share them.
std::string SearchDigits(const std::string& text) {
  const std::string digits = DigitsOnly(text);
  // "+254 722 123456" gives digits "254722123456"; its last nine are "722123456", the same as for
  // "0722 123456".
  return digits.size() > 9 ? digits.substr(digits.size() - 9) : digits;
}

// LIKE's own wildcards in the text match themselves.
std::string LikeEscaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    // Backslash is the escape character declared with ESCAPE in SearchClients, so "50%" becomes
    // "50\%" and matches a literal percent sign.
    if (c == '%' || c == '_' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Walks the customers from the most recently saved, so a common text stops after the first
// matches instead of sorting the whole book.
void AddMatches(TSalonSpaDB& store, const char* where, const std::string& name_pattern,
                const std::string& digits_pattern, std::set<std::string>& seen, Json& matches) {
  // The second pass does nothing once the first has filled the answer.
  if (matches.size() >= static_cast<size_t>(kSearchMatches)) return;
  SQLite::Statement q(
      store.Connection(),
      std::string("SELECT customer_id, name, phone, (SELECT COALESCE(MAX(sale_date), '') FROM "
                  "sales s WHERE s.customer_id = c.customer_id) FROM customers c WHERE ") +
          where + " ORDER BY saved_order DESC LIMIT " + std::to_string(2 * kSearchMatches) + ";");
  q.bind(":name", name_pattern);
  // getIndex gives 0 when the condition only searches names, and no digits are bound then.
  if (q.getIndex(":digits") > 0) q.bind(":digits", digits_pattern);
  while (q.executeStep() && matches.size() < static_cast<size_t>(kSearchMatches)) {
    std::string id = q.getColumn(0).getString();
    // A client found in the first pass is skipped here.
    if (!seen.insert(id).second) continue;
    matches.push_back({{"id", std::move(id)},
                       {"name", q.getColumn(1).getString()},
                       {"phone", q.getColumn(2).getString()},
                       {"lastVisit", q.getColumn(3).getString()}});
  }
}

}  // namespace

Json ClientCardFigures(TSalonSpaDB& store, const std::string& customer_id,
                       const std::string& today) {
  Json card = Json::object();
  AddVisitFigures(store, customer_id, card);
  card["favouriteStylist"] = FavouriteStylist(store, customer_id);
  card["noShows"] = NoShows(store, customer_id);
  card["history"] = History(store, customer_id);
  card["upcoming"] = Upcoming(store, customer_id, today);
  card["journal"] = Journal(store, customer_id);
  return card;
}

Json SearchClients(TSalonSpaDB& store, const std::string& text) {
  Json matches = Json::array();
  // Blank text answers [] without touching the database.
  if (text.empty()) return matches;
  const std::string escaped = LikeEscaped(text);
  const std::string digits = SearchDigits(text);
  const char* const by_name = "name LIKE :name ESCAPE '\\'";
  const char* const by_name_or_phone =
      "(name LIKE :name ESCAPE '\\' OR phone_digits LIKE :digits)";
  std::set<std::string> seen;
  // The first pass matches names starting with the text ("ann%"), so these lead the answer.
  AddMatches(store, by_name, escaped + "%", "", seen, matches);
  // The second pass matches the text anywhere in the name; phones are searched only when the text
  // has at least three digits, so "Ann" searches names alone.
  AddMatches(store, digits.size() >= 3 ? by_name_or_phone : by_name, "%" + escaped + "%",
             "%" + digits + "%", seen, matches);
  return matches;
}

Json AddClientNote(TSalonSpaDB& store, const std::string& customer_id, const std::string& author,
                   const std::string& text) {
  // The id starts at 0 and is replaced by the new row id; InsertSql leaves id out of the insert.
  TClientNoteRecord note{0, customer_id, NowTimestamp(), author, text};
  TWriteTransaction tx(store);
  note.id = static_cast<int>(InsertRecord(store.Connection(), kClientNoteTable, note));
  tx.Commit();
  return RecordJson(kClientNoteTable, note);
}

}  // namespace tavora
