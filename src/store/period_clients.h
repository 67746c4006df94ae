// The clients of a period's sales, read in one pass over the sales_period_clients index and
// grouped here (a year of sales groups faster in a hash table than in SQLite's sorter).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_period.h"

namespace tavora {

class TSalonSpaDB;

// One client (phone, or trimmed lower-case name without a phone) over the period's sales.
struct TClientSummaryRow {
  std::string client_name;  // as written on the client's latest sale of the period
  std::string phone;        // the largest phone seen; empty when none
  long long visits = 0;
  std::string last_visit;         // latest sale_date
  std::string preferred_stylist;  // the largest stylist name seen
  double total_spend_kes = 0;     // rounded to cents
};

// The client a sale names, as SQLite's kClientKey computes it (TRIM takes off spaces only and
// LOWER changes ASCII letters only): the phone, or the name without a phone, trimmed and in
// lower case; nullopt when the name is blank, since such a sale names no client.
std::optional<std::string> ClientKeyOf(std::string_view phone, std::string_view name);

// Distinct clients of the period's sales.
int CountPeriodClients(TSalonSpaDB& store, const TDatePeriod& period);

struct TPeriodClients {
  int count = 0;  // as CountPeriodClients
  // By spend, then visits. Sales with a blank name are grouped by their phone (or blank) like
  // the others.
  std::vector<TClientSummaryRow> top;
};

// The count and the first limit clients of the period, in one pass.
TPeriodClients LoadPeriodClients(TSalonSpaDB& store, const TDatePeriod& period, size_t limit);

}  // namespace tavora
