#include "store/payouts.h"

#include <stdexcept>

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/numbering.h"
#include "store/salon_db.h"
#include "store/stylists.h"

namespace tavora {
namespace {

using Result = TStoreResult<TCommissionPayoutRecord>;

TCommissionPayoutRecord ReadPayoutRow(SQLite::Statement& q) {
  TCommissionPayoutRecord p;
  p.id = q.getColumn("id").getInt();
  p.voucher_no = q.getColumn("voucher_no").getString();
  p.payout_date = q.getColumn("payout_date").getString();
  p.stylist_id = q.getColumn("stylist_id").getInt();
  p.stylist_name = q.getColumn("stylist_name").getString();
  p.amount_kes = q.getColumn("amount_kes").getDouble();
  p.payment_method = q.getColumn("payment_method").getString();
  p.payment_ref = q.getColumn("payment_ref").getString();
  p.earned_snapshot_kes = q.getColumn("earned_snapshot_kes").getDouble();
  p.paid_before_kes = q.getColumn("paid_before_kes").getDouble();
  p.balance_after_kes = q.getColumn("balance_after_kes").getDouble();
  p.notes = q.getColumn("notes").getString();
  p.created_at = q.getColumn("created_at").getString();
  return p;
}

int64_t InsertPayout(TSalonSpaDB& store, const TPayoutInput& input, const TStylistRecord& stylist,
                     double amount) {
  const std::string method = Trim(input.payment_method);
  const double balance_after = RoundMoney(stylist.balance_due_kes - amount);
  SQLite::Statement insert(
      store.Connection(),
      "INSERT INTO commission_payouts (voucher_no, payout_date, stylist_id, stylist_name,   "
      "amount_kes, payment_method, payment_ref, earned_snapshot_kes, paid_before_kes,   "
      "balance_after_kes, notes, created_at) VALUES (:vn, :pd, :sid, :snm, :amt, :pm, :pr, "
      ":es, :pb, :ba, :nt, :ca);");
  insert.bind(":vn", NextDocumentNo(store, "COM", "commission_payouts", "voucher_no"));
  insert.bind(":pd", TodayDate());
  insert.bind(":sid", stylist.id);
  insert.bind(":snm", stylist.stylist_name);
  insert.bind(":amt", amount);
  insert.bind(":pm", method.empty() ? "Cash" : method);
  insert.bind(":pr", Trim(input.payment_ref));
  insert.bind(":es", stylist.earned_commission_kes);
  insert.bind(":pb", stylist.paid_commission_kes);
  insert.bind(":ba", balance_after < 0 ? 0 : balance_after);
  insert.bind(":nt", Trim(input.notes));
  insert.bind(":ca", NowTimestamp());
  insert.exec();
  return store.Connection().getLastInsertRowid();
}

}  // namespace

TStoreResult<TCommissionPayoutRecord> RecordPayout(TSalonSpaDB& store,
                                                   const TPayoutInput& input) {
  // The balance is read inside the write transaction, so it cannot change before the insert.
  TWriteTransaction tx(store);
  std::optional<TStylistRecord> stylist = LoadStylist(store, input.stylist_id);
  if (!stylist) return Result::Refused("Please select a valid stylist or barber to pay.");
  const double amount = RoundMoney(input.amount);
  if (!(amount > 0.009)) return Result::Refused("Payout amount must be greater than KES 0.00.");
  if (amount > stylist->balance_due_kes + 0.009)
    return Result::Refused("COMMISSION SHIELD: Payout (" + FormatKES(amount) + ") exceeds " +
                           stylist->stylist_name + "'s balance due (" +
                           FormatKES(stylist->balance_due_kes) + ").");
  const int64_t payout_id = InsertPayout(store, input, *stylist, amount);
  tx.Commit();

  std::optional<TCommissionPayoutRecord> stored = LoadPayout(store, std::to_string(payout_id));
  if (!stored) throw std::runtime_error("The recorded payout could not be read back.");
  return Result::Done(std::move(*stored));
}

std::optional<TCommissionPayoutRecord> LoadPayout(TSalonSpaDB& store, const std::string& key) {
  const std::string trimmed = Trim(key);
  if (trimmed.empty()) return std::nullopt;
  const long long id = ParseIntOr(trimmed, 0);
  const bool by_id = id >= 1;
  SQLite::Statement q(
      store.Connection(),
      by_id ? "SELECT * FROM commission_payouts WHERE id = :id LIMIT 1;"
            : "SELECT * FROM commission_payouts WHERE UPPER(voucher_no) = :vn LIMIT 1;");
  if (by_id)
    q.bind(":id", static_cast<int64_t>(id));
  else
    q.bind(":vn", UpperAscii(trimmed));
  if (!q.executeStep()) return std::nullopt;
  return ReadPayoutRow(q);
}

}  // namespace tavora
