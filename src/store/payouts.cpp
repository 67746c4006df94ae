/*
 * Records commission payouts and reads them back. RecordPayout checks the stylist's balance inside
 * one write transaction and inserts the voucher through InsertPayout. It then marks the stylist's
 * open tip and reversal ledger rows with the new payout id in TakeInLedger, and commits.
 * LoadPayout reads a voucher by id or by number and attaches those ledger rows as settled.
 */
#include "store/payouts.h"

#include <stdexcept>

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/numbering.h"
#include "store/salon_db.h"
#include "store/stylists.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

using Result = TStoreResult<TCommissionPayoutRecord>;

int64_t InsertPayout(TSalonSpaDB& store, const TPayoutInput& input, const TStylistRecord& stylist,
                     double amount) {
  const std::string method = Trim(input.payment_method);
  TCommissionPayoutRecord p;
  // The number is drawn inside the caller's transaction, so the free-number check and the insert
  // see the same rows.
  p.voucher_no = NextDocumentNo(store, "COM", "commission_payouts", "voucher_no");
  p.payout_date = TodayDate();
  p.stylist_id = stylist.id;
  p.stylist_name = stylist.stylist_name;
  p.amount_kes = amount;
  p.payment_method = method.empty() ? "Cash" : method;
  p.payment_ref = Trim(input.payment_ref);
  // These are the stylist's figures as read before this payout, kept on the voucher as its
  // snapshot.
  p.earned_snapshot_kes = stylist.earned_commission_kes;
  p.paid_before_kes = stylist.paid_commission_kes;
  // Below 0 while refunds have taken back more than the stylist was owed (a payout of tips).
  p.balance_after_kes = RoundMoney(stylist.balance_due_kes - amount);
  p.notes = Trim(input.notes);
  p.created_at = NowTimestamp();
  p.tips_kes = stylist.tips_owed_kes;
  return InsertRecord(store.Connection(), kPayoutTable, p);
}

// The stylist's tips and refund reversals no voucher has taken in yet become this voucher's.
void TakeInLedger(TSalonSpaDB& store, int stylist_id, int64_t payout_id) {
  // Only rows still at payout_id 0 move, so a row is taken in by at most one voucher. This must
  // run after the insert, because it needs the new id.
  SQLite::Statement update(store.Connection(),
                           "UPDATE stylist_ledger SET payout_id = :pid WHERE stylist_id = :sid "
                           "AND payout_id = 0 AND kind IN ('tip', 'reversal');");
  update.bind(":pid", payout_id);
  update.bind(":sid", stylist_id);
  update.exec();
}

std::vector<TStylistLedgerEntry> LoadSettled(TSalonSpaDB& store, int payout_id) {
  SQLite::Statement q(store.Connection(),
                      SelectSql(kStylistLedgerTable, "WHERE payout_id = :pid ORDER BY id;"));
  q.bind(":pid", payout_id);
  std::vector<TStylistLedgerEntry> entries;
  while (q.executeStep()) entries.push_back(ReadRecord(q, kStylistLedgerTable));
  return entries;
}

}  // namespace

TStoreResult<TCommissionPayoutRecord> RecordPayout(TSalonSpaDB& store, const TPayoutInput& input) {
  // The balance is read inside the write transaction, so it cannot change before the insert.
  TWriteTransaction tx(store);
  std::optional<TStylistRecord> stylist = LoadStylist(store, input.stylist_id);
  if (!stylist) return Result::Refused("Please select a valid stylist or barber to pay.");
  double amount = RoundMoney(input.amount);
  // A payout of no commission pays the tips owed alone; without tips it is refused as before.
  const bool tips_alone = amount == 0 && stylist->tips_owed_kes > 0.009;
  if (!tips_alone && (!(amount > 0.009) || !IsStorableNumber(amount)))
    return Result::Refused("Payout amount must be greater than KES 0.00.");
  if (tips_alone) amount = 0;  // never -0
  // Example: a balance due of 500.00 lets 500.00 through, while 500.01 exceeds 500.009 and is
  // refused. Every refusal returns before anything is written.
  if (!tips_alone && amount > stylist->balance_due_kes + 0.009)
    return Result::Refused("COMMISSION SHIELD: Payout (" + FormatKES(amount) + ") exceeds " +
                           stylist->stylist_name + "'s balance due (" +
                           FormatKES(stylist->balance_due_kes) + ").");
  const int64_t payout_id = InsertPayout(store, input, *stylist, amount);
  TakeInLedger(store, stylist->id, payout_id);
  tx.Commit();

  // The payout is read back by id through LoadPayout, so the returned record carries the stored
  // values and its settled ledger rows.
  std::optional<TCommissionPayoutRecord> stored = LoadPayout(store, std::to_string(payout_id));
  if (!stored) throw std::runtime_error("The recorded payout could not be read back.");
  return Result::Done(std::move(*stored));
}

std::optional<TCommissionPayoutRecord> LoadPayout(TSalonSpaDB& store, const std::string& key) {
  const std::string trimmed = Trim(key);
  if (trimmed.empty()) return std::nullopt;
  // Example: "12" gives id 12 and a lookup by id. "0", or text that does not parse, falls to the
  // voucher-number lookup, upper-cased to match UPPER(voucher_no).
  const long long id = ParseIntOr(trimmed, 0);
  const bool by_id = id >= 1;
  SQLite::Statement q(store.Connection(),
                      SelectSql(kPayoutTable, by_id ? "WHERE id = :id LIMIT 1;"
                                                    : "WHERE UPPER(voucher_no) = :vn LIMIT 1;"));
  if (by_id)
    q.bind(":id", static_cast<int64_t>(id));
  else
    q.bind(":vn", UpperAscii(trimmed));
  if (!q.executeStep()) return std::nullopt;
  TCommissionPayoutRecord payout = ReadRecord(q, kPayoutTable);
  payout.settled = LoadSettled(store, payout.id);
  return payout;
}

std::vector<TCommissionPayoutRecord> LoadNewestPayouts(TSalonSpaDB& store, int limit) {
  // limit is spliced in as integer text; SQLite treats a negative LIMIT as no limit.
  return LoadRecords(store.Connection(), kPayoutTable,
                     "ORDER BY id DESC LIMIT " + std::to_string(limit) + ";");
}

}  // namespace tavora
