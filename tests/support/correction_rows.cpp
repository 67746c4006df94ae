/*
 * Writes refunds, stylist ledger entries and price changes straight into their tables through
 * InsertRecord, with fixed reason, method and noon time stamps, without going through any refund
 * or checkout rules.
 */
#include "support/correction_rows.h"

#include "store/table_maps.h"

namespace tavora::testing {

std::string AddCreditNote(TSalonSpaDB& store, int sale_id, const std::string& date,
                          double amount_kes) {
  TCreditNoteRecord note;
  // The credit note number counts the notes already stored: with two rows present it ends in 1003,
  // after "CRN-" and the first four characters of date.
  const long long made = store.QueryInt("SELECT COUNT(*) FROM credit_notes;");
  note.credit_note_no = "CRN-" + date.substr(0, 4) + "-" + std::to_string(1001 + made);
  note.refund_date = date;
  note.sale_id = sale_id;
  // The receipt number is built from sale_id alone and is not read from the sale row.
  note.receipt_no = "SLN-" + std::to_string(sale_id);
  note.method = "cash";
  note.amount_kes = amount_kes;
  note.reason = "Unhappy with the colour";
  note.created_at = date + " 12:00:00";
  InsertRecord(store.Connection(), kCreditNoteTable, note);
  return note.credit_note_no;
}

void AddLedgerEntry(TSalonSpaDB& store, int stylist_id, const std::string& date,
                    const std::string& kind, double amount_kes, const std::string& document_no) {
  TStylistLedgerEntry entry;
  entry.stylist_id = stylist_id;
  entry.entry_date = date;
  entry.kind = kind;
  entry.amount_kes = amount_kes;
  entry.document_no = document_no;
  entry.created_at = date + " 12:00:00";
  InsertRecord(store.Connection(), kStylistLedgerTable, entry);
}

void AddPriceChange(TSalonSpaDB& store, const TPriceChangeRecord& change) {
  InsertRecord(store.Connection(), kPriceChangeTable, change);
}

}  // namespace tavora::testing
