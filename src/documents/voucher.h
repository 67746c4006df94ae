// The printable commission payout voucher: the stylist's commission statement at the moment of
// payout (as stored on the payout record, nothing recomputed), the amount in words, three
// signature lines, the barcode strip of the voucher number and the round "PAID" stamp. A voucher
// that paid tips shows "Tips: KES x", and one line "Refund reversals (<credit note no>): -KES x"
// per credit note whose commission reversals it took in (payout.settled); the amount paid (in
// figures and words) is then the commission and the tips together.
#pragma once

#include <string>

#include "store/records.h"

namespace tavora::documents {

std::string PayoutVoucherHtml(const TCommissionPayoutRecord& payout,
                              const TSalonSettings& settings);

}  // namespace tavora::documents
