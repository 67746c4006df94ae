// Refunds: credit notes ("CRN-<year>-<nnnn>") against a sale, in whole or by line, with the
// stock put back and the stylists' commission on the refunded work reversed in their ledger.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

// One line of a refund as the request chose it. The route reads what was sent; the store
// decides, in its fixed order, which refusal that earns (see RecordRefund).
struct TRefundPick {
  std::string index_text;   // the index as sent, for the refusal ("1.5", "-1", "?" when absent)
  long long index = -1;     // the receipt line (0 = first); -1 when not a whole number >= 0
  bool whole_line = true;   // no quantity sent: what is left of the line
  bool quantity_ok = true;  // the quantity sent is a whole number >= 1
  double quantity = 0;
};

struct TRefundRequest {
  std::string receipt_no;
  // No "lines" sent: the whole remainder of the sale. Otherwise picks (an empty list: lines
  // were sent but none could be read, refused).
  bool whole_sale = true;
  std::vector<TRefundPick> picks;
  std::string reason;
  std::string method;  // "cash", "mpesa" (or "m-pesa") or "card", in any case
  std::string mpesa_code;
  bool restock = true;  // false: damaged goods stay off the shelf
  std::string author;   // the signed-in user's name
};

// Refunds a sale or some of its lines in one write transaction: numbers the credit note, stores
// it, puts refunded products back on the shelf (when restock), and writes one "reversal" entry
// per stylist whose commission on the refunded service lines is taken back. A refusal carries
// its message and changes no table; database errors raise (nothing is stored then either).
//
// A line part's refund is the line's charged amount (ChargedKES) x q / line qty, to the cent;
// the part that takes a line's last units refunds exactly what is left of it, so a line refunded
// in parts sums to its charged amount. Commission is reversed the same way: a line without
// shares, sale.commission_pct % of the refunded amount for the sale's stylist (none on a house
// sale); a team line, each share's commission x the refunded fraction. When a refund empties
// the whole sale, the sale's stylist's reversals of the sale add up to the sale's own
// commission (rounding of the lines apart), so a voided sale leaves no commission behind.
TStoreResult<TCreditNoteRecord> RecordRefund(TSalonSpaDB& store, const TRefundRequest& request);

// The credit note for a key: a text made only of digits is a credit note id; anything else is a
// credit note number compared without regard to case. nullopt for an empty key or none found.
// lines are parsed from lines_json.
std::optional<TCreditNoteRecord> LoadCreditNote(TSalonSpaDB& store, const std::string& key);

// The method as the documents name it: "Cash", "M-Pesa", "Card" (other texts unchanged).
std::string RefundMethodName(const std::string& method);

}  // namespace tavora
