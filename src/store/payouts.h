// Commission payouts: paying stylists what they earned, with a numbered voucher.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

struct TPayoutInput {
  int stylist_id = 0;
  double amount = 0;
  std::string payment_method;  // blank: "Cash"
  std::string payment_ref;
  std::string notes;
};

// Pays a stylist at most their balance due (commission shield) and stores the voucher with the
// earned, paid-before and balance-after snapshot. A refusal changes no table.
TStoreResult<TCommissionPayoutRecord> RecordPayout(TSalonSpaDB& store, const TPayoutInput& input);

// The payout for a key: a text made only of digits is a payout id; anything else is a voucher
// number compared without regard to case. nullopt for an empty key or no such payout.
std::optional<TCommissionPayoutRecord> LoadPayout(TSalonSpaDB& store, const std::string& key);

// The newest payouts (highest ids first), at most limit of them.
std::vector<TCommissionPayoutRecord> LoadNewestPayouts(TSalonSpaDB& store, int limit);

}  // namespace tavora
