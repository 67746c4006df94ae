// The saved customers ("tavora_customers.json"): the record built from a request, new ids and
// the list rules (most recently saved first, one entry per customer). Pure functions of their
// arguments; the routes hold the store's lock around load, change and save.
#pragma once

#include <optional>
#include <string>

#include "common/clock.h"
#include "common/json_read.h"

namespace tavora {

// The nine members in their order: "id", "name", "phone", "email", "kraPin", "address",
// "nfcTag", "notes", "updatedAt". Texts are trimmed ("kraPin" and "nfcTag" upper-cased); a
// member that is missing or not a text is stored as "".
Json CustomerRecord(const Json& body, const std::string& id, const std::string& updated_at);

// "CUST-" + the local time as yyyymmddhhnnsszzz. An id that the stored list already holds moves
// on by a millisecond until it is free, so two customers saved in one millisecond keep apart.
std::string NewCustomerId(TClockTime now, const Json& stored);

// The record first, then every stored object that is not the same customer: neither the same
// "id" nor the same name (ignoring ASCII case) together with exactly the same phone. The record
// takes the members of the stored same customer that it does not have (a later release's).
Json ListWithCustomer(const Json& stored, Json& record);

// Every stored object whose "id" differs from id; entries that are not objects drop out too.
Json ListWithout(const Json& stored, const std::string& id);

// The refusal for the first request text above its length limit; nullopt when all fit.
std::optional<std::string> OverlongCustomerText(const Json& body);

}  // namespace tavora
