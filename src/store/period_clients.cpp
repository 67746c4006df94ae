/*
 * Groups a period's sales into clients in C++. PeriodRows streams the sales between two dates,
 * GroupInto builds each row's client key, and a hash table keyed by it collects the visits.
 * CountPeriodClients counts only the keys of sales that carry a name. LoadPeriodClients keeps
 * every group, counts those with a named sale, rounds each spend once and keeps the top rows.
 */
#include "store/period_clients.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "common/money.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

// Only the space character is trimmed, not tabs. Text made only of spaces gives an empty view.
std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// LOWER(TRIM(COALESCE(NULLIF(phone, ''), name))), the group of the clients list, written into
// key (reused from row to row, so a year of sales costs no allocation per row).
void GroupInto(std::string_view phone, std::string_view name, std::string& key) {
  // A phone made only of spaces is not empty, so it is chosen and trims to an empty key, just as
  // NULLIF(phone, '') keeps it. Example: phone "" and name " Amina " give "amina".
  const std::string_view trimmed = TrimSpaces(phone.empty() ? name : phone);
  key.assign(trimmed);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// The comparison is byte-wise, so an empty kept value is replaced by any non-empty one.
void KeepLarger(std::string& kept, std::string_view seen) {
  if (std::string_view(kept) < seen) kept.assign(seen);
}

std::string_view TextAt(SQLite::Statement& q, int column) {
  const SQLite::Column value = q.getColumn(column);
  // The view points into the statement's current row and becomes invalid after the next step, so
  // callers copy it with assign before stepping. NULL reads as empty.
  return {static_cast<const char*>(value.getText("")), static_cast<size_t>(value.getBytes())};
}

SQLite::Statement PeriodRows(TSalonSpaDB& store, const TDatePeriod& period, const char* columns) {
  SQLite::Statement q(store.Connection(), std::string("SELECT ") + columns +
                                              " FROM sales WHERE sale_date BETWEEN :from AND :to;");
  q.bind(":from", period.from);
  q.bind(":to", period.to);
  return q;
}

struct TClientGroup {
  TClientSummaryRow row;
  bool names_client = false;  // a sale of the group has a name (see ClientKeyOf)
};

void AddVisit(SQLite::Statement& q, TClientGroup& group) {
  TClientSummaryRow& row = group.row;
  // The rows come by day, so the last one seen is the latest visit.
  row.client_name.assign(TextAt(q, 1));
  // Once any sale of the group has a non-blank name, the flag stays set.
  group.names_client = group.names_client || !TrimSpaces(row.client_name).empty();
  KeepLarger(row.phone, TextAt(q, 0));
  ++row.visits;
  row.last_visit.assign(TextAt(q, 2));
  KeepLarger(row.preferred_stylist, TextAt(q, 3));
  row.total_spend_kes += q.getColumn(4).getDouble();
}

// The first limit rows by spend, then visits, then name.
void KeepFirst(std::vector<TClientSummaryRow>& rows, size_t limit) {
  const auto by_spend = [](const TClientSummaryRow& a, const TClientSummaryRow& b) {
    if (a.total_spend_kes != b.total_spend_kes) return a.total_spend_kes > b.total_spend_kes;
    if (a.visits != b.visits) return a.visits > b.visits;
    return a.client_name < b.client_name;
  };
  const size_t kept = std::min(limit, rows.size());
  // Only the first kept rows are sorted. A limit above the row count keeps and sorts them all; a
  // limit of 0 leaves none.
  std::partial_sort(rows.begin(), rows.begin() + kept, rows.end(), by_spend);
  rows.resize(kept);
}

}  // namespace

std::optional<std::string> ClientKeyOf(std::string_view phone, std::string_view name) {
  if (TrimSpaces(name).empty()) return std::nullopt;
  std::string key;
  GroupInto(phone, name, key);
  return key;
}

int CountPeriodClients(TSalonSpaDB& store, const TDatePeriod& period) {
  SQLite::Statement q = PeriodRows(store, period, "client_phone, client_name");
  std::unordered_set<std::string> clients;
  std::string key;
  while (q.executeStep()) {
    const std::string_view name = TextAt(q, 1);
    if (TrimSpaces(name).empty()) continue;  // names no client
    GroupInto(TextAt(q, 0), name, key);
    if (!clients.contains(key)) clients.insert(key);
  }
  return static_cast<int>(clients.size());
}

TPeriodClients LoadPeriodClients(TSalonSpaDB& store, const TDatePeriod& period, size_t limit) {
  SQLite::Statement q = PeriodRows(
      store, period, "client_phone, client_name, sale_date, stylist_name, total_amount_kes");
  std::unordered_map<std::string, TClientGroup> groups;
  std::string key;
  while (q.executeStep()) {
    GroupInto(TextAt(q, 0), TextAt(q, 1), key);
    auto found = groups.find(key);
    // Example: two sales with phone 0711, one unnamed and one named Amina, form one group of two
    // visits that counts as one client.
    if (found == groups.end()) found = groups.emplace(key, TClientGroup{}).first;
    AddVisit(q, found->second);
  }
  TPeriodClients clients;
  clients.top.reserve(groups.size());
  for (auto& [group_key, group] : groups) {
    clients.count += group.names_client ? 1 : 0;
    group.row.total_spend_kes = RoundMoney(group.row.total_spend_kes);
    clients.top.push_back(std::move(group.row));
  }
  KeepFirst(clients.top, limit);
  return clients;
}

}  // namespace tavora
