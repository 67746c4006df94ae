// Document numbers ("SLN-2025-0007") and the M-Pesa code lookup.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tavora {

class TSalonSpaDB;

// The first free number prefix-year-NNNN, starting at the table's row count plus one and
// skipping numbers already taken. table and column must be one of the fixed pairs
// (bookings/booking_no, sales/receipt_no, commission_payouts/voucher_no,
// walk_ins/queue_no, credit_notes/credit_note_no).
std::string NextDocumentNo(TSalonSpaDB& store, const std::string& prefix, const std::string& table,
                           const std::string& column);

// The shortest M-Pesa confirmation code a sale or a refund takes, once cleaned.
inline constexpr size_t kMinMpesaCodeLength = 6;

// The receipt number of the first sale carrying the code (compared in upper case); nullopt when
// the code is empty or unused. The caller passes the code trimmed and upper-cased.
std::optional<std::string> FindReceiptByMpesaRef(TSalonSpaDB& store, const std::string& code);

}  // namespace tavora
