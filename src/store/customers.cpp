/*
 * Keeps the saved customers in the customers table. Members that have columns of their own are
 * stored there, and every other member travels as compact JSON in later_members, which is merged
 * back when a customer is answered or replaced. Saving deletes every matching row, moves the
 * history of differently keyed duplicates to the record's id, and inserts the record with the next
 * saved_order. Importing fills the table once from an older JSON file and relies on the caller's
 * transaction.
 */
#include "store/customers.h"

#include <fstream>
#include <iterator>
#include <set>

#include "common/text.h"
#include "store/salon_db.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

// The members the customers table keeps in columns of their own.
const std::set<std::string>& ColumnMembers() {
  // Built once, on first use, from the json names of the mapped columns. Columns without a json
  // name are left out.
  static const std::set<std::string> members = [] {
    std::set<std::string> names;
    for (const auto& column : kCustomerColumns)
      if (column.json) names.insert(column.json);
    return names;
  }();
  return members;
}

// Members already present in `into` win. Unparseable or non-object text adds nothing.
void AddLaterMembers(Json& into, const std::string& later_members) {
  const Json later = ParseJsonOrDiscarded(later_members);
  if (!later.is_object()) return;
  for (const auto& [name, value] : later.items())
    if (!into.contains(name)) into[name] = value;
}

// The stored customers that record replaces: the same id, or the same name and phone.
std::vector<TCustomerRecord> ReplacedCustomers(TSalonSpaDB& store, const TCustomerRecord& record) {
  // The ORDER BY sorts the same-id row first, and SaveCustomer takes its consent flags from that
  // row. lower() folds ASCII letters only, and the phone must match exactly.
  SQLite::Statement q(store.Connection(),
                      SelectSql(kCustomerTable, "WHERE customer_id = :id OR (lower(name) = "
                                                "lower(:name) AND phone = :phone) ORDER BY "
                                                "customer_id = :id DESC;"));
  q.bind(":id", record.id);
  q.bind(":name", record.name);
  q.bind(":phone", record.phone);
  std::vector<TCustomerRecord> found;
  while (q.executeStep()) found.push_back(ReadRecord(q, kCustomerTable));
  return found;
}

// The history of a replaced customer now belongs to the record.
void MoveHistory(TSalonSpaDB& store, const std::string& from, const std::string& to) {
  // The same UPDATE runs on each history table. Rows with no match are simply unchanged.
  for (const char* table : {"sales", "bookings", "client_notes"}) {
    SQLite::Statement move(store.Connection(), std::string("UPDATE ") + table +
                                                   " SET customer_id = :to WHERE customer_id = "
                                                   ":from;");
    move.bind(":to", to);
    move.bind(":from", from);
    move.exec();
  }
}

int NextSavedOrder(SQLite::Database& db) {
  // COALESCE gives 1 for an empty table. With a highest order of 7, the next is 8.
  SQLite::Statement q(db, "SELECT COALESCE(MAX(saved_order), 0) + 1 FROM customers;");
  q.executeStep();
  return q.getColumn(0).getInt();
}

void DeleteRow(SQLite::Database& db, const std::string& id) {
  SQLite::Statement remove(db, "DELETE FROM customers WHERE customer_id = :id;");
  remove.bind(":id", id);
  remove.exec();
}

std::string MemberText(const Json& entry, const char* name) {
  return JsonTextOr(entry, name, "");
}

// A missing text member becomes "", and a missing consent flag becomes false. Every entry member
// that is not a column's json name is kept in later_members, so nothing is lost.
TCustomerRecord ImportedCustomer(const Json& entry, int saved_order) {
  TCustomerRecord c;
  c.id = MemberText(entry, "id");
  c.name = MemberText(entry, "name");
  c.phone = MemberText(entry, "phone");
  c.email = MemberText(entry, "email");
  c.kra_pin = MemberText(entry, "kraPin");
  c.address = MemberText(entry, "address");
  c.nfc_tag = MemberText(entry, "nfcTag");
  c.notes = MemberText(entry, "notes");
  c.updated_at = MemberText(entry, "updatedAt");
  c.consent_reminders = JsonBoolOr(entry, "consentReminders", false);
  c.consent_marketing = JsonBoolOr(entry, "consentMarketing", false);
  Json later = Json::object();
  for (const auto& [name, value] : entry.items())
    if (!ColumnMembers().count(name)) later[name] = value;
  c.later_members = CompactJson(later);
  c.saved_order = saved_order;
  // phone_digits is derived from the phone, never read from the file.
  c.phone_digits = DigitsOnly(c.phone);
  return c;
}

}  // namespace

Json CustomerJson(const TCustomerRecord& customer) {
  // The column members come first. The later members are added only under names the columns do not
  // already use.
  Json json = RecordJson(kCustomerTable, customer);
  AddLaterMembers(json, customer.later_members);
  return json;
}

Json CustomerListJson(TSalonSpaDB& store) {
  // The highest saved_order comes first, so the most recent save leads the list.
  SQLite::Statement q(store.Connection(), SelectSql(kCustomerTable, "ORDER BY saved_order DESC;"));
  Json list = Json::array();
  while (q.executeStep()) list.push_back(CustomerJson(ReadRecord(q, kCustomerTable)));
  return list;
}

std::optional<TCustomerRecord> FindCustomer(TSalonSpaDB& store, const std::string& id) {
  // A blank id never reaches the database.
  if (id.empty()) return std::nullopt;
  SQLite::Statement q(store.Connection(),
                      SelectSql(kCustomerTable, "WHERE customer_id = :id LIMIT 1;"));
  q.bind(":id", id);
  if (!q.executeStep()) return std::nullopt;
  return ReadRecord(q, kCustomerTable);
}

std::optional<std::string> ApplySavedCustomer(TSalonSpaDB& store, const std::string& customer_id,
                                              std::string& client_name, std::string& client_phone) {
  // nullopt means there is nothing to refuse, both for a blank id and for a found customer.
  if (customer_id.empty()) return std::nullopt;
  std::optional<TCustomerRecord> customer = FindCustomer(store, customer_id);
  if (!customer) return std::string(kUnknownCustomerMessage);
  // Only a name or phone that is blank after trimming is filled, so typed values are kept.
  if (Trim(client_name).empty()) client_name = customer->name;
  if (Trim(client_phone).empty()) client_phone = customer->phone;
  return std::nullopt;
}

void SaveCustomer(TSalonSpaDB& store, TCustomerRecord& record, const TConsentSent& sent) {
  // The deletes, history moves and insert share one transaction, so a failure leaves the stored
  // customers unchanged.
  TWriteTransaction tx(store);
  const std::vector<TCustomerRecord> replaced_list = ReplacedCustomers(store, record);
  // Consent not sent keeps the stored choice (the same id's first).
  const TCustomerRecord* kept = replaced_list.empty() ? nullptr : &replaced_list.front();
  // value_or falls back to the stored choice, or to false when nothing was replaced.
  record.consent_reminders = sent.reminders.value_or(kept && kept->consent_reminders);
  record.consent_marketing = sent.marketing.value_or(kept && kept->consent_marketing);
  Json later = ParseJsonOrDiscarded(record.later_members);
  // Later members that cannot be parsed start over as an empty object instead of being written
  // back as they were.
  if (!later.is_object()) later = Json::object();
  // The record's own members win, then the earlier replaced rows, because AddLaterMembers never
  // overwrites.
  for (const TCustomerRecord& replaced : replaced_list) {
    AddLaterMembers(later, replaced.later_members);
    DeleteRow(store.Connection(), replaced.id);
    // A replaced row with the record's own id already holds that history.
    if (replaced.id != record.id) MoveHistory(store, replaced.id, record.id);
  }
  record.later_members = CompactJson(later);
  // The order is taken after the deletes. With stored orders 3, 5 and 7, where row 7 is replaced,
  // the record gets 6 and still sorts first.
  record.saved_order = NextSavedOrder(store.Connection());
  record.phone_digits = DigitsOnly(record.phone);
  SQLite::Statement insert(store.Connection(), InsertSql(kCustomerTable));
  BindRecord(insert, kCustomerTable, record);
  insert.exec();
  tx.Commit();
}

void DeleteCustomer(TSalonSpaDB& store, const std::string& id) {
  TWriteTransaction tx(store);
  DeleteRow(store.Connection(), id);
  tx.Commit();
}

void ImportCustomersFile(SQLite::Database& db, const std::string& file_path) {
  std::ifstream file(file_path, std::ios::binary);
  if (!file) return;
  const Json stored =
      ParseJsonOrDiscarded(std::string(std::istreambuf_iterator<char>(file), {}));
  if (!stored.is_array()) return;
  // OR IGNORE keeps the first of two entries sharing an id.
  SQLite::Statement insert(db, InsertSql(kCustomerTable, "INSERT OR IGNORE"));
  // The order counts down from the array size, so three entries get 3, 2 and 1 and the file's
  // first entry sorts first. A skipped non-object still uses up its number.
  int saved_order = static_cast<int>(stored.size());
  for (const Json& entry : stored) {
    --saved_order;
    if (!entry.is_object()) continue;
    TCustomerRecord customer = ImportedCustomer(entry, saved_order + 1);
    // An entry written by hand without an id still comes across, under an id of its own.
    if (customer.id.empty()) customer.id = "CUST-IMPORTED-" + std::to_string(saved_order + 1);
    // reset lets one prepared statement be bound and run again for each entry.
    insert.reset();
    BindRecord(insert, kCustomerTable, customer);
    insert.exec();
  }
}

}  // namespace tavora
