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

// Pays a stylist at most their balance due (commission shield; the balance is below 0 while
// refunds have taken back commission already paid) and stores the voucher with the earned,
// paid-before and balance-after snapshot. The voucher takes in every tip and refund reversal of
// the stylist that no voucher has taken in yet (their payout_id becomes its id) and pays the
// tips on top of the commission (tips_kes). An amount of 0 is a payout of the tips alone, allowed
// only while tips are owed. A refusal changes no table.
TStoreResult<TCommissionPayoutRecord> RecordPayout(TSalonSpaDB& store, const TPayoutInput& input);

// The payout for a key: a text made only of digits is a payout id; anything else is a voucher
// number compared without regard to case. nullopt for an empty key or no such payout. settled
// holds the ledger entries the voucher took in, oldest first.
std::optional<TCommissionPayoutRecord> LoadPayout(TSalonSpaDB& store, const std::string& key);

// The newest payouts (highest ids first), at most limit of them.
std::vector<TCommissionPayoutRecord> LoadNewestPayouts(TSalonSpaDB& store, int limit);

}  // namespace tavora
