// The period of days a report or a spreadsheet asks for: "from" and "to" ("yyyy-mm-dd", both
// included). Neither given means no chosen period; one without the other, a text that is not a
// real date, an end before the start or more than 366 days is refused.
#pragma once

#include <optional>
#include <string>

#include "common/date_period.h"
#include "http/route_table.h"

namespace tavora {

struct TPeriodParams {
  std::optional<TDatePeriod> period;  // nullopt: neither was given
  bool refused = false;               // answer with PeriodRefusal()
};

// From the query string.
TPeriodParams PeriodOfQuery(const std::string& raw_query);

// From the JSON body's "from" and "to", each falling back to the query's when the body has none
// (absent, null or empty). A member of another type is refused.
TPeriodParams PeriodOfCall(const TRouteCall& call);

// 400 "Choose a period of 1 to 366 days with the start before the end."
TApiReply PeriodRefusal();

// "<stem>_<from>_<to>.<extension>"; the dates are a validated period's.
std::string PeriodFileName(const std::string& stem, const TDatePeriod& period,
                           const std::string& extension);

}  // namespace tavora
