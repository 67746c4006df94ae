#include "api/routes_figures.h"

#include <string>

#include "api/period_params.h"
#include "api/routes_documents.h"
#include "common/clock.h"
#include "common/json_read.h"
#include "documents/csv_export.h"
#include "http/refusal.h"
#include "store/daily_figures.h"

namespace tavora {
namespace {

constexpr int kDefaultDays = 14;
constexpr int kMaxDays = 366;
const char* const kDaysRefused = "The number of days must be a whole number from 1 to 366.";

// The "days" parameter: empty gives the default; anything but 1 to 366 written in digits is
// refused (0 meaning "no answer").
int ReadDays(const std::string& text) {
  if (text.empty()) return kDefaultDays;
  if (text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int days = std::stoi(text);
  return days >= 1 && days <= kMaxDays ? days : 0;
}

TApiReply DailyFiguresRoute(TSalonRouteContext& context, const TRouteCall& call) {
  const int days = ReadDays(QueryValue(call.raw.query, "days"));
  if (days == 0) return RefusalAnswer({TRefusalKind::BadRequest, kDaysRefused});
  Json list = Json::array();
  for (const TDailyFigures& day : LoadDailyFigures(context.store, days, TodayDate())) {
    Json item = Json::object();
    item["date"] = day.date;
    item["salesCount"] = day.sales_count;
    item["totalKES"] = day.total_kes;
    item["mpesaKES"] = day.mpesa_kes;
    item["cashKES"] = day.cash_kes;
    item["cardKES"] = day.card_kes;
    list.push_back(std::move(item));
  }
  return SendJson(CompactJson(list));
}

// The same spreadsheet as the export folder's, handed to the browser as a file to keep: every
// sale, or with a chosen period the sales of its days.
TApiReply SalesCsvRoute(TSalonRouteContext& context, const TRouteCall& call) {
  const TPeriodParams asked = PeriodOfQuery(call.raw.query);
  if (asked.refused) return PeriodRefusal();
  const std::string file_name = asked.period
                                    ? PeriodFileName("salon_sales", *asked.period, "csv")
                                    : "salon_sales_" + TodayDate() + ".csv";
  TApiReply reply;
  reply.content_type = "text/csv; charset=utf-8";
  reply.body = documents::SalesCsvText(SalesCsvSource(context.store, asked.period));
  reply.headers.emplace("Content-Disposition", "attachment; filename=\"" + file_name + "\"");
  return reply;
}

}  // namespace

void AddFigureRoutes(TRouteTable& table, TSalonStage& stage) {
  table.push_back(stage.Read("/api/figures/daily", {TAccessNeed::Read}, DailyFiguresRoute));
  table.push_back(stage.Read("/api/export/sales.csv", {TAccessNeed::Export}, SalesCsvRoute));
}

}  // namespace tavora
