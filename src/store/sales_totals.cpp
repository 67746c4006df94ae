/*
 * Keeps the dashboard's sales figures in memory: sums per stylist and service category, the number
 * of distinct clients, and ledger commission per stylist. They change either by a full Recount or
 * by Apply with the rows one write transaction added, which ReadTotalsDelta reads by rowid using
 * the same column expressions the recount sums, so both paths agree. Both paths drop the cached
 * shared snapshot, and SharedFigures rebuilds it from Figures on the next read. Amounts accumulate
 * in TExactSum, which uses compensated addition.
 */
#include "store/sales_totals.h"

#include <cmath>

namespace tavora {

// Written once in SQL so the running count, the recount and the reports can never disagree on
// who is the same client.
const char* const kClientKey =
    "CASE WHEN TRIM(client_name) <> '' THEN "
    "LOWER(TRIM(COALESCE(NULLIF(client_phone, ''), client_name))) END";

namespace {

// Columns 0 and 1 are the group key and columns 2 to 8 the amounts AddAmounts reads; the delta
// query appends the client key as column 9. Only cash actually kept counts: cash 1000 with change
// 200 gives 800, and cash 500 with change 600 gives 0, not -100.
const std::string kSaleFigureColumns =
    "stylist_id, service_category, total_amount_kes, service_amount_kes, product_amount_kes, "
    "commission_kes, mpesa_amount_kes, CASE WHEN cash_amount_kes > change_given_kes THEN "
    "cash_amount_kes - change_given_kes ELSE 0 END, card_amount_kes";

TSalesGroupKey GroupKey(SQLite::Statement& q) {
  return {q.getColumn(0).getInt(), q.getColumn(1).getString()};
}

// Columns 2.. of a sales figure query: one row's amounts, or one group's sums.
void AddAmounts(SQLite::Statement& q, TSalesGroup& group) {
  // The column positions must match both kSaleFigureColumns and the SUM list in Recount.
  group.revenue.Add(q.getColumn(2).getDouble());
  group.service.Add(q.getColumn(3).getDouble());
  group.product.Add(q.getColumn(4).getDouble());
  group.commission.Add(q.getColumn(5).getDouble());
  group.mpesa.Add(q.getColumn(6).getDouble());
  group.cash_kept.Add(q.getColumn(7).getDouble());
  group.card.Add(q.getColumn(8).getDouble());
}

void AddGroup(TSalesGroup& into, const TSalesGroup& more) {
  // Counts add as integers. Amounts are merged through the other sum's Value, so its carry is
  // folded in once.
  into.count += more.count;
  into.revenue.Add(more.revenue.Value());
  into.service.Add(more.service.Value());
  into.product.Add(more.product.Value());
  into.commission.Add(more.commission.Value());
  into.mpesa.Add(more.mpesa.Value());
  into.cash_kept.Add(more.cash_kept.Value());
  into.card.Add(more.card.Value());
}

}  // namespace

void TExactSum::Add(double amount) {
  // Neumaier step: the low bits lost when the smaller magnitude is added to the larger are
  // recovered as (larger - total) + smaller and kept in carry_. With sum_ = 2^53 and amount 1,
  // total rounds back to 2^53 and carry_ gains 1; after two such additions Value gives exactly
  // 2^53 + 2.
  const double total = sum_ + amount;
  carry_ += std::fabs(sum_) >= std::fabs(amount) ? (sum_ - total) + amount
                                                  : (amount - total) + sum_;
  sum_ = total;
}

namespace {

void ReadAddedSales(SQLite::Database& db, const std::vector<long long>& rowids,
                    TTotalsDelta& delta) {
  if (rowids.empty()) return;
  SQLite::Statement q(db, "SELECT " + kSaleFigureColumns + ", " + kClientKey +
                              " FROM sales WHERE rowid = ?;");
  for (long long rowid : rowids) {
    // One prepared statement serves every rowid; reset clears the previous step before the next
    // bind.
    q.reset();
    q.bind(1, static_cast<int64_t>(rowid));
    if (!q.executeStep()) continue;  // added and removed again in the same transaction
    TSalesGroup group;
    // Each added sale is a group of count 1, and Apply adds these groups one by one, so several
    // rows with the same key simply accumulate.
    group.count = 1;
    AddAmounts(q, group);
    delta.sales.emplace_back(GroupKey(q), group);
    // A row without a client name yields a NULL key and adds no client.
    if (!q.getColumn(9).isNull()) delta.client_keys.push_back(q.getColumn(9).getString());
  }
}

void ReadAddedBookings(SQLite::Database& db, const std::vector<long long>& rowids,
                       TTotalsDelta& delta) {
  if (rowids.empty()) return;
  // Bookings contribute only client keys, never amounts.
  SQLite::Statement q(db, std::string("SELECT ") + kClientKey + " FROM bookings WHERE rowid = ?;");
  for (long long rowid : rowids) {
    q.reset();
    q.bind(1, static_cast<int64_t>(rowid));
    if (q.executeStep() && !q.getColumn(0).isNull())
      delta.client_keys.push_back(q.getColumn(0).getString());
  }
}

void ReadAddedLedger(SQLite::Database& db, const std::vector<long long>& rowids,
                     TTotalsDelta& delta) {
  if (rowids.empty()) return;
  // The tip filter is in the SQL, so a tip row finds no result and is skipped, matching the filter
  // in Recount.
  SQLite::Statement q(db, "SELECT stylist_id, amount_kes FROM stylist_ledger WHERE rowid = ? AND "
                          "kind <> 'tip';");
  for (long long rowid : rowids) {
    q.reset();
    q.bind(1, static_cast<int64_t>(rowid));
    if (q.executeStep())
      delta.ledger_commission.emplace_back(q.getColumn(0).getInt(), q.getColumn(1).getDouble());
  }
}

}  // namespace

TTotalsDelta ReadTotalsDelta(SQLite::Database& db, const TAddedRows& added) {
  TTotalsDelta delta;
  ReadAddedSales(db, added.sales, delta);
  ReadAddedBookings(db, added.bookings, delta);
  ReadAddedLedger(db, added.ledger, delta);
  return delta;
}

void TRunningTotals::Recount(SQLite::Database& db) {
  // Readers that already hold the old shared figures keep their copy; only the next SharedFigures
  // call builds new ones.
  shared_.reset();
  groups_.clear();
  clients_.clear();
  SQLite::Statement sales(
      db, "SELECT stylist_id, service_category, COALESCE(SUM(total_amount_kes), 0), "
          "COALESCE(SUM(service_amount_kes), 0), COALESCE(SUM(product_amount_kes), 0), "
          "COALESCE(SUM(commission_kes), 0), COALESCE(SUM(mpesa_amount_kes), 0), "
          "COALESCE(SUM(CASE WHEN cash_amount_kes > change_given_kes THEN cash_amount_kes - "
          "change_given_kes ELSE 0 END), 0), COALESCE(SUM(card_amount_kes), 0), COUNT(*) "
          "FROM sales GROUP BY stylist_id, service_category;");
  while (sales.executeStep()) {
    TSalesGroup group;
    // COUNT(*) is column 9. The group created by operator[] starts at zero, so AddGroup amounts to
    // storing this group.
    group.count = sales.getColumn(9).getInt64();
    AddAmounts(sales, group);
    AddGroup(groups_[GroupKey(sales)], group);
  }
  // UNION ALL keeps duplicates, so clients_ counts rows per key: a client with two sales and one
  // booking maps to 3 but is still one client.
  SQLite::Statement clients(db, std::string("SELECT ckey, COUNT(*) FROM (SELECT ") + kClientKey +
                                    " AS ckey FROM sales UNION ALL SELECT " + kClientKey +
                                    " FROM bookings) WHERE ckey IS NOT NULL GROUP BY ckey;");
  while (clients.executeStep())
    clients_[clients.getColumn(0).getString()] += clients.getColumn(1).getInt64();
  ledger_.clear();
  SQLite::Statement ledger(db, "SELECT stylist_id, amount_kes FROM stylist_ledger WHERE kind <> "
                               "'tip';");
  while (ledger.executeStep()) ledger_[ledger.getColumn(0).getInt()].Add(ledger.getColumn(1).getDouble());
  valid_ = true;
}

void TRunningTotals::Apply(const TTotalsDelta& delta) {
  // CommitWrite applies a delta only when the totals are valid.
  shared_.reset();
  for (const auto& [key, group] : delta.sales) AddGroup(groups_[key], group);
  // A key that is already present only raises its row count and leaves the number of clients
  // unchanged.
  for (const std::string& key : delta.client_keys) ++clients_[key];
  for (const auto& [stylist_id, amount] : delta.ledger_commission) ledger_[stylist_id].Add(amount);
}

TSalesFigures TRunningTotals::Figures() const {
  // clients_count is the number of distinct client keys, not the number of rows.
  TSalesFigures figures{groups_, static_cast<int>(clients_.size()), {}};
  for (const auto& [stylist_id, sum] : ledger_) figures.ledger_commission[stylist_id] = sum.Value();
  return figures;
}

std::shared_ptr<const TSalesFigures> TRunningTotals::SharedFigures() {
  // Built once after each change; every caller gets the same pointer until Apply or Recount resets
  // it.
  if (!shared_) shared_ = std::make_shared<const TSalesFigures>(Figures());
  return shared_;
}

}  // namespace tavora
