/*
 * Serves read views of receipts, credit notes and payout vouchers, a report preview, and the
 * export of reports to files. The views look a record up by the first non-empty of the id or no
 * parameters. They answer with its numbers and its HTML and thermal renderings, or with 404.
 * Preview and export take a period from the query, or from the whole call for export, refuse a bad
 * one, and use today when none is given. Export writes either the fixed today list or a list built
 * from kPeriodReportKinds.
 */
#include "api/routes_documents.h"

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "api/period_params.h"
#include "common/json_read.h"
#include "common/text.h"
#include "documents/credit_notes.h"
#include "documents/csv_export.h"
#include "documents/receipts.h"
#include "documents/reports.h"
#include "documents/thermal.h"
#include "documents/voucher.h"
#include "http/refusal.h"
#include "store/payouts.h"
#include "store/refunds.h"
#include "store/report_data.h"
#include "store/sales.h"
#include "store/settings.h"

namespace tavora {
namespace {

// The files of an export, in the order they are written.
struct TExportFile {
  std::string name;
  const char* report_kind;  // nullptr: the sales spreadsheet
};

// Without a chosen period: today's reports under the names the front end lists.
const std::vector<TExportFile> kTodayExportFiles = {
    {"1_daily_closing.html", "daily_closing"},  {"2_stylist_commissions.html", "commissions"},
    {"3_top_services_retail.html", "services"}, {"4_client_summary.html", "clients"},
    {"salon_sales_summary.csv", nullptr},
};

// Six report kinds, each written as HTML, with one CSV of the period's sales added after them.
const char* const kPeriodReportKinds[] = {"daily_closing",  "commissions",    "services",
                                          "clients",        "period_summary", "stylist_statement"};

// With a chosen period: every report and the period's sales, named with the period's dates.
std::vector<TExportFile> PeriodExportFiles(const TDatePeriod& period) {
  std::vector<TExportFile> files;
  for (const char* kind : kPeriodReportKinds)
    files.push_back({PeriodFileName(kind, period, "html"), kind});
  files.push_back({PeriodFileName("salon_sales", period, "csv"), nullptr});
  return files;
}

// The first parameter that is not empty, of names in order.
std::string FirstQueryValue(const TRouteCall& call, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // QueryValue gives an empty string for an absent parameter, so an empty value and a missing
    // one both move on to the next name.
    std::string value = QueryValue(call.raw.query, name);
    if (!value.empty()) return value;
  }
  return {};
}

// A credit note's number shows the credit note, with the number of the receipt it refunds.
TApiReply CreditNoteView(const TCreditNoteRecord& note, const TSalonSettings& settings) {
  Json answer = Json::object();
  answer["ok"] = true;
  answer["creditNoteNo"] = note.credit_note_no;
  answer["receiptNo"] = note.receipt_no;
  answer["receiptHTML"] = documents::CreditNoteHtml(note, settings);
  answer["thermal80mm"] = documents::ThermalCreditNoteText(note, settings);
  return SendJson(CompactJson(answer));
}

TApiReply ReceiptViewRoute(TSalonRouteContext& context, const TRouteCall& call) {
  const std::string key = FirstQueryValue(call, {"id", "no"});
  std::optional<TSalonSaleRecord> sale = LoadSale(context.store, key);
  if (!sale) {
    // Credit notes by number only: a number alone is a sale id.
    std::optional<TCreditNoteRecord> note;
    // A key such as "17" parses to 17 and skips this lookup, so it can only be a sale; a key that
    // does not parse gives 0 and is tried as a credit-note number.
    if (ParseIntOr(Trim(key), 0) < 1) note = LoadCreditNote(context.store, key);
    if (note) return CreditNoteView(*note, LoadSettings(context.store));
    return RefusalAnswer({TRefusalKind::NotFound, "Salon receipt not found."});
  }
  const TSalonSettings settings = LoadSettings(context.store);
  Json answer = Json::object();
  answer["ok"] = true;
  answer["saleId"] = sale->id;
  answer["receiptNo"] = sale->receipt_no;
  answer["receiptHTML"] = documents::ReceiptHtml(*sale, settings);
  answer["thermal80mm"] = documents::ThermalReceiptText(*sale, settings);
  return SendJson(CompactJson(answer));
}

TApiReply PayoutViewRoute(TSalonRouteContext& context, const TRouteCall& call) {
  std::optional<TCommissionPayoutRecord> payout =
      LoadPayout(context.store, FirstQueryValue(call, {"id", "no"}));
  if (!payout) return RefusalAnswer({TRefusalKind::NotFound, "Commission voucher not found."});
  Json answer = Json::object();
  answer["ok"] = true;
  answer["payoutId"] = payout->id;
  answer["voucherNo"] = payout->voucher_no;
  answer["voucherHTML"] = documents::PayoutVoucherHtml(*payout, LoadSettings(context.store));
  return SendJson(CompactJson(answer));
}

TApiReply ReportPreviewRoute(TSalonRouteContext& context, const TRouteCall& call) {
  const TPeriodParams asked = PeriodOfQuery(call.raw.query);
  if (asked.refused) return PeriodRefusal();
  // With no period asked, today's period is used, and the answer's from and to show the dates that
  // were used.
  const TDatePeriod period = asked.period.value_or(TodayPeriod());
  std::string type = FirstQueryValue(call, {"type", "kind"});
  // An absent type or kind previews the daily closing; any other text goes to LoadReportData as
  // sent.
  if (type.empty()) type = "daily_closing";
  Json answer = Json::object();
  answer["ok"] = true;
  answer["type"] = type;
  answer["html"] = documents::ReportHtml(LoadReportData(context.store, type, period));
  answer["from"] = period.from;
  answer["to"] = period.to;
  return SendJson(CompactJson(answer));
}

void WriteOneExport(TSalonRouteContext& context, const TExportFile& file,
                     const TDatePeriod& period, const std::optional<TDatePeriod>& chosen,
                     const std::string& path) {
  // Reports always use the resolved period. The CSV gets chosen instead, which is empty without a
  // period and then exports every sale newest first.
  if (file.report_kind)
    documents::ExportReportFile(LoadReportData(context.store, file.report_kind, period),
                                file.report_kind, path);
  else
    documents::ExportSalesCsv(SalesCsvSource(context.store, chosen), path);
}

// Writes the files in order; a failure raises (answered 500) and leaves the files already
// written in place. With a chosen period the answer also names it and its files.
TApiReply ExportReportsRoute(TSalonRouteContext& context, const TRouteCall& call) {
  const TPeriodParams asked = PeriodOfCall(call);
  if (asked.refused) return PeriodRefusal();
  const TDatePeriod period = asked.period.value_or(TodayPeriod());
  const std::vector<TExportFile> files =
      asked.period ? PeriodExportFiles(period) : kTodayExportFiles;
  const std::string export_dir = context.root_folder + "exports/";
  // The throwing form of create_directories is used, so a folder that cannot be made stops the
  // export before any file is written.
  std::filesystem::create_directories(export_dir);
  Json names = Json::array();
  for (const TExportFile& file : files) {
    WriteOneExport(context, file, period, asked.period, export_dir + file.name);
    // A name is added only after its file has been written.
    names.push_back(file.name);
  }
  Json answer = Json::object();
  answer["ok"] = true;
  answer["exportDir"] = export_dir;
  // Without a chosen period, the answer holds only ok and exportDir; the fixed file names are not
  // listed.
  if (asked.period) {
    answer["from"] = period.from;
    answer["to"] = period.to;
    answer["files"] = std::move(names);
  }
  return SendJson(CompactJson(answer));
}

}  // namespace

documents::TSalesSource SalesCsvSource(TSalonSpaDB& store,
                                       const std::optional<TDatePeriod>& period) {
  // Both returned functions capture store by reference, so a source must not be used after store
  // is gone; the period is copied into the second one.
  if (!period)
    return [&store](const TSaleVisitor& visit) { VisitSalesNewestFirst(store, visit); };
  return [&store, chosen = *period](const TSaleVisitor& visit) {
    VisitSalesInPeriod(store, chosen, visit);
  };
}

std::string QueryValue(const std::string& raw_query, const std::string& name) {
  httplib::Params params;
  // parse_query_text decodes the raw query into httplib's parameter map, and an absent name gives
  // the empty string.
  httplib::detail::parse_query_text(raw_query, params);
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

void AddDocumentRoutes(TRouteTable& table, TSalonStage& stage) {
  table.push_back(stage.Read("/api/receipt-view", {TAccessNeed::Read}, ReceiptViewRoute));
  table.push_back(stage.Read("/api/payout-view", {TAccessNeed::Read}, PayoutViewRoute));
  table.push_back(stage.Read("/api/report-preview", {TAccessNeed::Read}, ReportPreviewRoute));
  // Export is a write that needs the Export right, while the three views need only Read.
  table.push_back(stage.Write("/api/export-reports", {TAccessNeed::Export}, ExportReportsRoute));
}

}  // namespace tavora
