// The saved customers (clients) in the records database: the list the customers route answers,
// saving, deleting and finding one. Saving rewrites one row, so it stays quick with a shop's
// whole client book.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <string>

#include "common/json_read.h"
#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

// The refusal of a sale or booking naming a customer that is not saved (or was deleted).
inline constexpr const char* kUnknownCustomerMessage =
    "Choose a saved customer or leave the customer empty.";

// For a sale or booking naming the customer customer_id (blank: none, nothing to do): fills a
// blank client name and phone from the saved customer. The refusal when no saved customer has
// that id.
std::optional<std::string> ApplySavedCustomer(TSalonSpaDB& store, const std::string& customer_id,
                                              std::string& client_name, std::string& client_phone);

// The customer as the customers route answers it: the nine members in their order, the consent
// flags, then the members a later release stored.
Json CustomerJson(const TCustomerRecord& customer);

// Every saved customer, most recently saved first.
Json CustomerListJson(TSalonSpaDB& store);

// The saved customer with this id; nullopt when there is none (or it was deleted).
std::optional<TCustomerRecord> FindCustomer(TSalonSpaDB& store, const std::string& id);

// The consent flags a save sent; one not sent keeps the stored customer's choice (false for a
// new customer).
struct TConsentSent {
  std::optional<bool> reminders;
  std::optional<bool> marketing;
};

// Stores record (its id already chosen) as the most recently saved customer, in one write
// transaction. A stored customer with the same id, or with the same name (ASCII case ignored)
// and exactly the same phone, is replaced: the record takes the later release's members it does
// not have, and the replaced customer's sales, bookings and journal move to the record's id, so
// no history is left pointing at nobody. Two customers who share only a phone stay apart.
void SaveCustomer(TSalonSpaDB& store, TCustomerRecord& record, const TConsentSent& sent);

// Removes the customer with this id (none: nothing changes). Sales, bookings and the journal
// keep the id, so the history stays as it was.
void DeleteCustomer(TSalonSpaDB& store, const std::string& id);

// The customers file of the earlier releases, in the data folder beside the database.
inline constexpr const char* kCustomersFileName = "tavora_customers.json";

// Reads a customers file of the earlier releases (a JSON array, most recently saved first) into
// the customers table, keeping the order and every member. Entries that are not objects are
// skipped, one without an id gets one; of two entries with one id the first is kept. A missing or unreadable file adds
// nothing. Call inside the transaction that creates the table.
void ImportCustomersFile(SQLite::Database& db, const std::string& file_path);

}  // namespace tavora
