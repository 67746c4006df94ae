/*
 * Hands out the next free document number for the fixed numbered tables, and finds the receipt
 * that an M-Pesa code belongs to. Both read through the store's connection with prepared
 * statements.
 */
#include "store/numbering.h"

#include <cstdio>
#include <stdexcept>

#include "common/clock.h"
#include "store/row_counts.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

bool IsNumberedColumn(const std::string& table, const std::string& column) {
  return (table == "bookings" && column == "booking_no") ||
         (table == "sales" && column == "receipt_no") ||
         (table == "commission_payouts" && column == "voucher_no") ||
         (table == "walk_ins" && column == "queue_no") ||
         (table == "credit_notes" && column == "credit_note_no");
}

}  // namespace

std::string NextDocumentNo(TSalonSpaDB& store, const std::string& prefix, const std::string& table,
                           const std::string& column) {
  // Table and column are spliced into SQL, so only the fixed pairs are accepted.
  if (!IsNumberedColumn(table, column)) throw std::invalid_argument("unknown numbered table");
  // Counting starts at the row count plus one and walks upward past numbers already in use, so
  // rows that were deleted or imported cannot produce a duplicate. %.4lld pads to at least four
  // digits: n = 7 gives COM-<year>-0007, and n = 12345 stays 12345.
  long long n = CountNumberedRows(store, table) + 1;
  SQLite::Statement taken(store.Connection(),
                          "SELECT COUNT(*) AS cnt FROM " + table + " WHERE " + column + " = :no;");
  for (;; ++n) {
    char candidate[64];
    std::snprintf(candidate, sizeof candidate, "%s-%s-%.4lld", prefix.c_str(),
                  CurrentYear().c_str(), n);
    taken.reset();
    taken.bind(":no", candidate);
    taken.executeStep();
    if (taken.getColumn("cnt").getInt64() == 0) return candidate;
  }
}

std::optional<std::string> FindReceiptByMpesaRef(TSalonSpaDB& store, const std::string& code) {
  if (code.empty()) return std::nullopt;
  // Only the column side is upper-cased, so a code the caller has not already upper-cased matches
  // nothing.
  SQLite::Statement query(store.Connection(),
                          "SELECT receipt_no FROM sales WHERE UPPER(mpesa_ref) = :r LIMIT 1;");
  query.bind(":r", code);
  if (!query.executeStep()) return std::nullopt;
  return query.getColumn("receipt_no").getString();
}

}  // namespace tavora
