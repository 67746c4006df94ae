#include "store/stylists.h"

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/salon_db.h"
#include "store/table_maps.h"

namespace tavora {

const char* const kStylistLedgerSums =
    "COALESCE((SELECT SUM(l.amount_kes) FROM stylist_ledger l WHERE l.stylist_id = st.id AND "
    "l.kind = 'share'), 0) AS shared_comm,   "
    "COALESCE((SELECT SUM(l.amount_kes) FROM stylist_ledger l WHERE l.stylist_id = st.id AND "
    "l.kind = 'reversal'), 0) AS reversed_comm,   "
    "COALESCE((SELECT SUM(l.amount_kes) FROM stylist_ledger l WHERE l.stylist_id = st.id AND "
    "l.payout_id = 0 AND l.kind = 'tip'), 0) AS tips_owed";

const std::string kStylistFigureColumns =
    "COALESCE((SELECT COUNT(*) FROM sales s WHERE s.stylist_id = st.id), 0) AS sales_cnt,   "
    "COALESCE((SELECT SUM(s.service_amount_kes) FROM sales s WHERE s.stylist_id = st.id), 0) "
    "AS srv_rev,   "
    "COALESCE((SELECT SUM(s.commission_kes) FROM sales s WHERE s.stylist_id = st.id), 0) "
    "AS earned_comm,   "
    "COALESCE((SELECT SUM(p.amount_kes) FROM commission_payouts p WHERE p.stylist_id = st.id), "
    "0) AS paid_comm,   " + std::string(kStylistLedgerSums);

namespace {

// Reads a row of "SELECT <stylist columns>, <kStylistFigureColumns>" with the figures rounded.
TStylistRecord ReadStylistWithFigures(const SQLite::Statement& q) {
  TStylistRecord r = ReadRecord(q, kStylistTable);
  const int figures = static_cast<int>(SelectColumnCount(kStylistTable));
  SetStylistFigures(r, q.getColumn(figures).getInt(), q.getColumn(figures + 1).getDouble(),
                    q.getColumn(figures + 2).getDouble() + q.getColumn(figures + 4).getDouble(),
                    q.getColumn(figures + 3).getDouble(), q.getColumn(figures + 5).getDouble());
  r.tips_owed_kes = RoundMoney(q.getColumn(figures + 6).getDouble());
  return r;
}

std::string StylistsWithFiguresSql(const std::string& tail) {
  return "SELECT " + SelectList(kStylistTable, "st.") + ", " + kStylistFigureColumns +
         " FROM stylists st " + tail;
}

}  // namespace

void SetStylistFigures(TStylistRecord& r, int sales_count, double service_revenue,
                       double earned_commission, double paid_commission,
                       double reversed_commission) {
  r.sales_count = sales_count;
  r.service_revenue_kes = RoundMoney(service_revenue);
  r.earned_commission_kes = RoundMoney(earned_commission + reversed_commission);
  r.paid_commission_kes = RoundMoney(paid_commission);
  // Payouts beyond the earned commission (kept by earlier releases) leave nothing due; a refund
  // of work already paid out takes the balance below zero, and new work covers it first.
  const double due = RoundMoney(earned_commission - paid_commission);
  r.balance_due_kes = RoundMoney((due < 0 ? 0 : due) + reversed_commission);
}

std::optional<TStylistRecord> LoadStylist(TSalonSpaDB& store, int id) {
  if (id < 1) return std::nullopt;
  SQLite::Statement q(store.Connection(), StylistsWithFiguresSql("WHERE st.id = :id LIMIT 1;"));
  q.bind(":id", id);
  if (!q.executeStep()) return std::nullopt;
  return ReadStylistWithFigures(q);
}

std::vector<TStylistRecord> LoadStylistsByEarnedCommission(TSalonSpaDB& store) {
  SQLite::Statement q(store.Connection(),
                      StylistsWithFiguresSql("ORDER BY earned_comm DESC, st.stylist_name ASC;"));
  std::vector<TStylistRecord> stylists;
  while (q.executeStep()) stylists.push_back(ReadStylistWithFigures(q));
  return stylists;
}

TStoreResult<int> SaveStylist(TSalonSpaDB& store, const TStylistInput& input) {
  using Result = TStoreResult<int>;
  TStylistRecord r;
  r.id = input.id;
  r.stylist_name = Trim(input.name);
  if (r.stylist_name.empty())
    return Result::Refused("Please enter the stylist or barber full name.");
  if (input.commission_pct < 0 || input.commission_pct > 100)
    return Result::Refused("Commission percentage must be between 0% and 100%.");

  r.phone = NormalizePhone(input.phone);
  r.specialty = Trim(input.specialty);
  if (r.specialty.empty()) r.specialty = "Hair & Grooming";
  r.chair_no = Trim(input.chair);
  if (r.chair_no.empty()) r.chair_no = "Chair 1";
  r.commission_pct = RoundMoney(input.commission_pct);
  r.working_hours = input.working_hours.value_or("");

  TWriteTransaction tx(store);
  int id = input.id;
  if (id < 1) {
    r.created_at = NowTimestamp();
    id = static_cast<int>(InsertRecord(store.Connection(), kStylistTable, r));
  } else {
    SQLite::Statement update(
        store.Connection(),
        input.working_hours
            ? UpdateSql(kStylistTable, {"stylist_name", "phone", "specialty", "chair_no",
                                        "commission_pct", "working_hours"})
            : UpdateSql(kStylistTable,
                        {"stylist_name", "phone", "specialty", "chair_no", "commission_pct"}));
    BindRecord(update, kStylistTable, r);
    update.exec();
  }
  tx.Commit();
  return Result::Done(id);
}

}  // namespace tavora
