#include "store/stylists.h"

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/salon_db.h"
#include "store/table_maps.h"

namespace tavora {

namespace {

// Tips paid with the bills and not yet taken in by a voucher (read by the ledger_stylist index),
// and the refunds' reversals of commission, which alone may take the balance below zero.
const char* const kStylistTipsOwed =
    "COALESCE((SELECT SUM(l.amount_kes) FROM stylist_ledger l WHERE l.stylist_id = st.id AND "
    "l.payout_id = 0 AND l.kind = 'tip'), 0) AS tips_owed,   "
    "(SELECT TOTAL(l.amount_kes) FROM stylist_ledger l WHERE l.stylist_id = st.id AND "
    "l.kind = 'reversal') AS reversed_comm";

// "Every kind but tip" as the two ranges either side of it, so the ledger_stylist_kind index
// skips the tips (the bulk of the ledger) instead of reading them all.
const std::string kStylistLedgerSums =
    "(SELECT TOTAL(l.amount_kes) FROM stylist_ledger l WHERE l.stylist_id = st.id AND "
    "l.kind < 'tip') + (SELECT TOTAL(l.amount_kes) FROM stylist_ledger l WHERE l.stylist_id = "
    "st.id AND l.kind > 'tip') AS ledger_comm,   " + std::string(kStylistTipsOwed);

}  // namespace

const std::string kStylistFigureColumns =
    "COALESCE((SELECT COUNT(*) FROM sales s WHERE s.stylist_id = st.id), 0) AS sales_cnt,   "
    "COALESCE((SELECT SUM(s.service_amount_kes) FROM sales s WHERE s.stylist_id = st.id), 0) "
    "AS srv_rev,   "
    "COALESCE((SELECT SUM(s.commission_kes) FROM sales s WHERE s.stylist_id = st.id), 0) "
    "AS earned_comm,   "
    "COALESCE((SELECT SUM(p.amount_kes) FROM commission_payouts p WHERE p.stylist_id = st.id), "
    "0) AS paid_comm,   " + kStylistLedgerSums;

namespace {

// Reads a row of "SELECT <stylist columns>, <kStylistFigureColumns>" with the figures rounded.
TStylistRecord ReadStylistWithFigures(const SQLite::Statement& q) {
  TStylistRecord r = ReadRecord(q, kStylistTable);
  const int figures = static_cast<int>(SelectColumnCount(kStylistTable));
  SetStylistFigures(r, q.getColumn(figures).getInt(), q.getColumn(figures + 1).getDouble(),
                    q.getColumn(figures + 2).getDouble() + q.getColumn(figures + 4).getDouble(),
                    q.getColumn(figures + 3).getDouble(), q.getColumn(figures + 6).getDouble());
  r.tips_owed_kes = RoundMoney(q.getColumn(figures + 5).getDouble());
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
  r.earned_commission_kes = RoundMoney(earned_commission);
  r.paid_commission_kes = RoundMoney(paid_commission);
  // Payouts beyond the earned commission (kept by earlier releases) leave nothing due; a refund
  // of work already paid out takes the balance below zero, and new work covers it first.
  const double due = RoundMoney(earned_commission - reversed_commission - paid_commission);
  r.balance_due_kes = RoundMoney((due < 0 ? 0 : due) + reversed_commission);
}

std::optional<TStylistRecord> LoadStylist(TSalonSpaDB& store, int id) {
  if (id < 1) return std::nullopt;
  SQLite::Statement q(store.Connection(), StylistsWithFiguresSql("WHERE st.id = :id LIMIT 1;"));
  q.bind(":id", id);
  if (!q.executeStep()) return std::nullopt;
  return ReadStylistWithFigures(q);
}

// The sales and ledger figures come from the dashboard pass; only the paid commission and the
// tips owed are read here.
std::vector<TStylistRecord> LoadStylistsByName(TSalonSpaDB& store, const TSalonKpis& kpis) {
  SQLite::Statement q(store.Connection(),
                      "SELECT " + SelectList(kStylistTable, "st.") +
                          ", COALESCE((SELECT SUM(p.amount_kes) FROM commission_payouts p WHERE "
                          "p.stylist_id = st.id), 0) AS paid_comm, " + kStylistTipsOwed +
                          " FROM stylists st ORDER BY st.stylist_name ASC;");
  const int paid_index = static_cast<int>(SelectColumnCount(kStylistTable));
  std::vector<TStylistRecord> stylists;
  while (q.executeStep()) {
    TStylistRecord r = ReadRecord(q, kStylistTable);
    const auto found = kpis.stylist_sales.find(r.id);
    const TStylistSalesFigures figures =
        found == kpis.stylist_sales.end() ? TStylistSalesFigures{} : found->second;
    SetStylistFigures(r, figures.sales_count, figures.service_revenue_kes,
                      figures.earned_commission_kes, q.getColumn(paid_index).getDouble(),
                      q.getColumn(paid_index + 2).getDouble());
    r.tips_owed_kes = RoundMoney(q.getColumn(paid_index + 1).getDouble());
    stylists.push_back(std::move(r));
  }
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
