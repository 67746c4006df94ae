#include "store/period_clients.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "common/money.h"
#include "common/text.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// LOWER(TRIM(COALESCE(NULLIF(phone, ''), name))), the group of the clients list.
std::string GroupOf(std::string_view phone, std::string_view name) {
  return LowerAscii(TrimSpaces(phone.empty() ? name : phone));
}

std::string_view TextAt(SQLite::Statement& q, int column) {
  const SQLite::Column value = q.getColumn(column);
  return {static_cast<const char*>(value.getText("")), static_cast<size_t>(value.getBytes())};
}

SQLite::Statement PeriodRows(TSalonSpaDB& store, const TDatePeriod& period, const char* columns) {
  SQLite::Statement q(store.Connection(), std::string("SELECT ") + columns +
                                              " FROM sales WHERE sale_date BETWEEN :from AND :to;");
  q.bind(":from", period.from);
  q.bind(":to", period.to);
  return q;
}

void AddVisit(SQLite::Statement& q, TClientSummaryRow& row) {
  // The rows come by day, so the last one seen is the latest visit.
  row.client_name = TextAt(q, 1);
  row.phone = std::max(row.phone, std::string(TextAt(q, 0)));
  ++row.visits;
  row.last_visit = q.getColumn(2).getString();
  row.preferred_stylist = std::max(row.preferred_stylist, std::string(TextAt(q, 3)));
  row.total_spend_kes += q.getColumn(4).getDouble();
}

}  // namespace

std::optional<std::string> ClientKeyOf(std::string_view phone, std::string_view name) {
  if (TrimSpaces(name).empty()) return std::nullopt;
  return GroupOf(phone, name);
}

int CountPeriodClients(TSalonSpaDB& store, const TDatePeriod& period) {
  SQLite::Statement q = PeriodRows(store, period, "client_phone, client_name");
  std::unordered_set<std::string> clients;
  while (q.executeStep())
    if (auto key = ClientKeyOf(TextAt(q, 0), TextAt(q, 1))) clients.insert(std::move(*key));
  return static_cast<int>(clients.size());
}

std::vector<TClientSummaryRow> LoadPeriodClients(TSalonSpaDB& store, const TDatePeriod& period,
                                                 size_t limit) {
  SQLite::Statement q = PeriodRows(
      store, period, "client_phone, client_name, sale_date, stylist_name, total_amount_kes");
  std::unordered_map<std::string, TClientSummaryRow> groups;
  while (q.executeStep()) AddVisit(q, groups[GroupOf(TextAt(q, 0), TextAt(q, 1))]);
  std::vector<TClientSummaryRow> rows;
  rows.reserve(groups.size());
  for (auto& [key, row] : groups) {
    row.total_spend_kes = RoundMoney(row.total_spend_kes);
    rows.push_back(std::move(row));
  }
  const auto by_spend = [](const TClientSummaryRow& a, const TClientSummaryRow& b) {
    if (a.total_spend_kes != b.total_spend_kes) return a.total_spend_kes > b.total_spend_kes;
    if (a.visits != b.visits) return a.visits > b.visits;
    return a.client_name < b.client_name;
  };
  const size_t kept = std::min(limit, rows.size());
  std::partial_sort(rows.begin(), rows.begin() + kept, rows.end(), by_spend);
  rows.resize(kept);
  return rows;
}

}  // namespace tavora
