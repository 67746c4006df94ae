// The dashboard's running totals over the sales (the client list over sales and bookings, and
// the commission in the stylist ledger), kept in memory so a snapshot costs the same with ten years of history as with
// one week. TSalonSpaDB owns one TRunningTotals shared by its write connection and its read
// connection; it changes only when a write transaction that added rows commits.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavora {

// The client key of a sales or bookings row, as the dashboard counts clients: the phone, or the
// name when there is no phone, trimmed and in lower case; NULL for a row without a name.
extern const char* const kClientKey;

// A sum of many amounts with the rounding error of each addition carried along (Neumaier),
// so a total over a million sales is the exact sum to far below a cent.
class TExactSum {
 public:
  void Add(double amount);
  double Value() const { return sum_ + carry_; }

 private:
  double sum_ = 0;
  double carry_ = 0;
};

// The sums of the sales of one stylist in one service category.
struct TSalesGroup {
  long long count = 0;
  TExactSum revenue, service, product, commission, mpesa, cash_kept, card;
};

// (stylist_id, service_category), ordered as SQLite's GROUP BY orders them.
using TSalesGroupKey = std::pair<int, std::string>;

// What a reader gets (stylists x categories).
struct TSalesFigures {
  std::map<TSalesGroupKey, TSalesGroup> groups;
  int clients_count = 0;
  // Commission in the stylist ledger (shares and reversals: every kind but tips) by stylist_id,
  // unrounded.
  std::map<int, double> ledger_commission;
};

// The rows one write transaction added, read just before it commits.
struct TTotalsDelta {
  std::vector<std::pair<TSalesGroupKey, TSalesGroup>> sales;
  std::vector<std::string> client_keys;  // one per added sale or booking with a client
  std::vector<std::pair<int, double>> ledger_commission;  // stylist_id, amount; tips left out
};

// The rows a write transaction added, by table.
struct TAddedRows {
  std::vector<long long> sales, bookings, ledger;
};

// Reads the added rows by rowid on the writing connection (inside its transaction).
TTotalsDelta ReadTotalsDelta(SQLite::Database& db, const TAddedRows& added);

class TRunningTotals {
 public:
  // Every member below is used with Lock() held.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

  bool Valid() const { return valid_; }
  void Invalidate() { valid_ = false; }
  // Counts everything again from db, as one reader sees the file.
  void Recount(SQLite::Database& db);
  void Apply(const TTotalsDelta& delta);
  TSalesFigures Figures() const;
  // The same figures, shared by every reader until the totals change: the first reader after
  // a change copies them once, so a read transaction costs no copy of its own.
  std::shared_ptr<const TSalesFigures> SharedFigures();

  // The write connection's PRAGMA data_version the totals agree with.
  long long seen_data_version = -1;

 private:
  std::mutex mutex_;
  bool valid_ = false;
  std::map<TSalesGroupKey, TSalesGroup> groups_;
  std::map<std::string, long long> clients_;  // client key -> rows naming that client
  std::map<int, TExactSum> ledger_;            // stylist_id -> ledger commission
  std::shared_ptr<const TSalesFigures> shared_;  // null once the totals have changed
};

}  // namespace tavora
