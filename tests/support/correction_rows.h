// Refunds, stylist ledger entries and price changes written straight into the records, standing
// for what the refund and checkout screens write, for the report tests.
#pragma once

#include <string>

#include "store/records.h"
#include "store/salon_db.h"

namespace tavora::testing {

// A credit note of amount against the sale, given on date; returns its number.
std::string AddCreditNote(TSalonSpaDB& store, int sale_id, const std::string& date,
                          double amount_kes);

// A ledger entry ("share", "tip" or "reversal") for the stylist dated date.
void AddLedgerEntry(TSalonSpaDB& store, int stylist_id, const std::string& date,
                    const std::string& kind, double amount_kes, const std::string& document_no);

// The change as given (its id is set by the store).
void AddPriceChange(TSalonSpaDB& store, const TPriceChangeRecord& change);

}  // namespace tavora::testing
