/*
 * Reads a report's "from" and "to" dates from the query string, or from the JSON body with the
 * query as fallback, and reduces the pair to a TPeriodParams. Each date is first read into a
 * TDateParam; PeriodOf then settles the pair, leaving the check of the dates themselves to
 * ChosenPeriod.
 */
#include "api/period_params.h"

#include "api/routes_documents.h"
#include "http/refusal.h"

namespace tavora {
namespace {

// A date parameter as given: nullopt when absent (or empty); a body member that is not a text
// reads as refused.
struct TDateParam {
  std::optional<std::string> text;
  bool refused = false;
};

TDateParam QueryDate(const std::string& raw_query, const char* name) {
  std::string value = QueryValue(raw_query, name);
  if (value.empty()) return {};
  return {std::move(value)};
}

TDateParam BodyOrQueryDate(const TRouteCall& call, const char* name) {
  const auto member = call.body.find(name);
  // An absent or null member defers to the query, so the body may carry one date while the query
  // carries the other.
  if (member == call.body.end() || member->is_null()) return QueryDate(call.raw.query, name);
  // A number, boolean or object member refuses the whole period instead of falling back to the
  // query.
  if (!member->is_string()) return {std::nullopt, true};
  std::string value = member->get<std::string>();
  if (value.empty()) return QueryDate(call.raw.query, name);
  return {std::move(value)};
}

TPeriodParams PeriodOf(const TDateParam& from, const TDateParam& to) {
  // The order of the cases matters: a refused side wins over everything; both absent gives no
  // period and no refusal; exactly one present is refused.
  if (from.refused || to.refused) return {std::nullopt, true};
  if (!from.text && !to.text) return {};
  if (!from.text || !to.text) return {std::nullopt, true};
  std::optional<TDatePeriod> period = ChosenPeriod(*from.text, *to.text);
  // refused is simply whether ChosenPeriod found no valid period, so a malformed date gives
  // {nullopt, true}.
  return {period, !period};
}

}  // namespace

TPeriodParams PeriodOfQuery(const std::string& raw_query) {
  return PeriodOf(QueryDate(raw_query, "from"), QueryDate(raw_query, "to"));
}

TPeriodParams PeriodOfCall(const TRouteCall& call) {
  return PeriodOf(BodyOrQueryDate(call, "from"), BodyOrQueryDate(call, "to"));
}

TApiReply PeriodRefusal() {
  return RefusalAnswer({TRefusalKind::BadRequest, kPeriodRefusal});
}

std::string PeriodFileName(const std::string& stem, const TDatePeriod& period,
                           const std::string& extension) {
  return stem + "_" + period.from + "_" + period.to + "." + extension;
}

}  // namespace tavora
