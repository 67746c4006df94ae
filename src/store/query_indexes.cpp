#include "store/query_indexes.h"

#include <string>

namespace tavora {
namespace {

const char* const kIndexes[] = {
    // The dashboard reads every figure it needs from sales (totals, per-stylist figures,
    // revenue by service category) in one grouped pass over this index alone, instead of the
    // much wider sales rows.
    "CREATE INDEX IF NOT EXISTS sales_figures ON sales (stylist_id, service_category, "
    "service_amount_kes, commission_kes, total_amount_kes, product_amount_kes, "
    "mpesa_amount_kes, cash_amount_kes, change_given_kes, card_amount_kes);",
    // The takings of a day or a period (today's on the dashboard, the daily figures, every
    // report's totals, per day and stylist) read this index alone, from the period's first day
    // to its last; grouped by day and stylist in its order, they need no sort.
    "CREATE INDEX IF NOT EXISTS sales_period ON sales (sale_date, stylist_id, total_amount_kes, "
    "service_amount_kes, product_amount_kes, commission_kes, mpesa_amount_kes, mpesa_verified, "
    "cash_amount_kes, change_given_kes, card_amount_kes);",
    // A period's services report, grouped by day and service in this order.
    "CREATE INDEX IF NOT EXISTS sales_period_services ON sales (sale_date, service_name, "
    "service_category, service_amount_kes, commission_kes);",
    // A period's clients: who they are, whom they sat with and what they spent.
    "CREATE INDEX IF NOT EXISTS sales_period_clients ON sales (sale_date, client_phone, "
    "client_name, stylist_name, total_amount_kes);",
    // Distinct clients: phone and name pairs, already grouped.
    "CREATE INDEX IF NOT EXISTS sales_client ON sales (client_phone, client_name);",
    // The duplicate M-Pesa code guard and the receipt lookup compare in upper case.
    "CREATE INDEX IF NOT EXISTS sales_mpesa_ref ON sales (UPPER(mpesa_ref));",
    "CREATE INDEX IF NOT EXISTS sales_receipt_upper ON sales (UPPER(receipt_no));",
    // The appointment board: open bookings first, then by date and time, read in index order
    // so the snapshot's first rows come without sorting every booking ever made. The
    // expression must stay word for word the one in the board's ORDER BY.
    ("CREATE INDEX IF NOT EXISTS bookings_board ON bookings ((CASE WHEN status IN "
     "('BOOKED','IN_CHAIR') THEN 0 ELSE 1 END), booking_date, booking_time, id DESC);"),
    // The dashboard's booking counts by status, and today's by date within each status.
    "CREATE INDEX IF NOT EXISTS bookings_status ON bookings (status, booking_date);",
    // A client's card and search: their sales, bookings and journal.
    "CREATE INDEX IF NOT EXISTS sales_customer ON sales (customer_id, sale_date, total_amount_kes);",
    "CREATE INDEX IF NOT EXISTS bookings_customer ON bookings (customer_id, status, booking_date);",
    "CREATE INDEX IF NOT EXISTS client_notes_customer ON client_notes (customer_id, id);",
    // The customers list and the search walk the customers from the latest save; the search
    // reads its columns from this index alone, without a visit to each row.
    "CREATE INDEX IF NOT EXISTS customers_saved ON customers (saved_order, name, phone_digits, "
    "phone, customer_id);",
    // A save looks for the same customer by phone (and name).
    "CREATE INDEX IF NOT EXISTS customers_phone ON customers (phone);",
    // Paid commission per stylist.
    "CREATE INDEX IF NOT EXISTS payouts_stylist ON commission_payouts (stylist_id, amount_kes);",
    "CREATE INDEX IF NOT EXISTS payouts_voucher_upper ON commission_payouts (UPPER(voucher_no));",
    // A sale's credit notes (what is left to refund, the receipt's refund lines).
    "CREATE INDEX IF NOT EXISTS credit_notes_sale ON credit_notes (sale_id);",
    "CREATE INDEX IF NOT EXISTS credit_notes_upper ON credit_notes (UPPER(credit_note_no));",
    // Refunds by day and method: the dashboard's net takings and the period reports.
    "CREATE INDEX IF NOT EXISTS credit_notes_day ON credit_notes (refund_date, method, "
    "amount_kes);",
    // A stylist's shares, tips and reversals, and those a voucher has not yet taken in.
    "CREATE INDEX IF NOT EXISTS ledger_stylist ON stylist_ledger (stylist_id, payout_id, kind, "
    "amount_kes);",
    // A stylist's commission in the ledger (every kind but tips), read at a payout.
    "CREATE INDEX IF NOT EXISTS ledger_stylist_kind ON stylist_ledger (stylist_id, kind, "
    "amount_kes);",
    // The refunds' reversals per stylist, read with every stylist's figures.
    "CREATE INDEX IF NOT EXISTS ledger_reversals ON stylist_ledger (stylist_id, amount_kes) "
    "WHERE kind = 'reversal';",
    // A period's shares, tips and reversals per stylist.
    "CREATE INDEX IF NOT EXISTS ledger_day ON stylist_ledger (entry_date, stylist_id, kind, "
    "amount_kes);",
    "CREATE INDEX IF NOT EXISTS price_changes_day ON price_changes (change_date, id);",
    // Period reports read a range of days.
    "CREATE INDEX IF NOT EXISTS payouts_day ON commission_payouts (payout_date, stylist_id, "
    "amount_kes);",
    // The walk-in queue reads the clients still waiting, first come first.
    "CREATE INDEX IF NOT EXISTS walk_ins_waiting ON walk_ins (status, id);",
};

}  // namespace

void CreateQueryIndexes(SQLite::Database& db) {
  SQLite::Transaction tx(db);
  // Superseded: category revenue now comes from sales_figures; today's takings and the
  // verified M-Pesa total from sales_period.
  for (const char* name : {"sales_category", "sales_day", "sales_mpesa_verified"})
    db.exec(std::string("DROP INDEX IF EXISTS ") + name + ";");
  for (const char* sql : kIndexes) db.exec(sql);
  tx.commit();
}

}  // namespace tavora
