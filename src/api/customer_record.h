// The saved customer a customers-route request describes: its texts trimmed and checked, and a
// new id for a new customer.
#pragma once

#include <optional>
#include <string>

#include "common/clock.h"
#include "common/json_read.h"
#include "store/customers.h"

namespace tavora {

// The nine members from the body: texts trimmed ("kraPin" and "nfcTag" upper-cased); a member
// that is missing or not a text is "". The consent flags are those the body sends as booleans.
TCustomerRecord CustomerRecordOf(const Json& body, const std::string& id,
                                 const std::string& updated_at);
TConsentSent ConsentSentOf(const Json& body);

// "CUST-" + the local time as yyyymmddhhnnsszzz. An id a saved customer holds moves on by a
// millisecond until it is free, so two customers saved in one millisecond keep apart.
std::string NewCustomerId(TSalonSpaDB& store, TClockTime now);

// The refusal for the first request text above its length limit; nullopt when all fit.
std::optional<std::string> OverlongCustomerText(const Json& body);

}  // namespace tavora
