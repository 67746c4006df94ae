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
  const double balance_after = RoundMoney(stylist.balance_due_kes - amount);
  TCommissionPayoutRecord p;
  p.voucher_no = NextDocumentNo(store, "COM", "commission_payouts", "voucher_no");
  p.payout_date = TodayDate();
  p.stylist_id = stylist.id;
  p.stylist_name = stylist.stylist_name;
  p.amount_kes = amount;
  p.payment_method = method.empty() ? "Cash" : method;
  p.payment_ref = Trim(input.payment_ref);
  p.earned_snapshot_kes = stylist.earned_commission_kes;
  p.paid_before_kes = stylist.paid_commission_kes;
  p.balance_after_kes = balance_after < 0 ? 0 : balance_after;
  p.notes = Trim(input.notes);
  p.created_at = NowTimestamp();
  return InsertRecord(store.Connection(), kPayoutTable, p);
}

}  // namespace

TStoreResult<TCommissionPayoutRecord> RecordPayout(TSalonSpaDB& store, const TPayoutInput& input) {
  // The balance is read inside the write transaction, so it cannot change before the insert.
  TWriteTransaction tx(store);
  std::optional<TStylistRecord> stylist = LoadStylist(store, input.stylist_id);
  if (!stylist) return Result::Refused("Please select a valid stylist or barber to pay.");
  const double amount = RoundMoney(input.amount);
  if (!(amount > 0.009) || !IsStorableNumber(amount)) return Result::Refused("Payout amount must be greater than KES 0.00.");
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
  SQLite::Statement q(store.Connection(),
                      SelectSql(kPayoutTable, by_id ? "WHERE id = :id LIMIT 1;"
                                                    : "WHERE UPPER(voucher_no) = :vn LIMIT 1;"));
  if (by_id)
    q.bind(":id", static_cast<int64_t>(id));
  else
    q.bind(":vn", UpperAscii(trimmed));
  if (!q.executeStep()) return std::nullopt;
  return ReadRecord(q, kPayoutTable);
}

std::vector<TCommissionPayoutRecord> LoadNewestPayouts(TSalonSpaDB& store, int limit) {
  return LoadRecords(store.Connection(), kPayoutTable,
                     "ORDER BY id DESC LIMIT " + std::to_string(limit) + ";");
}

}  // namespace tavora
