#include "api/routes_documents.h"

#include <httplib.h>

#include <filesystem>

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
  const char* name;
  const char* report_kind;  // nullptr: the sales spreadsheet
};

const TExportFile kExportFiles[] = {
    {"1_daily_closing.html", "daily_closing"},  {"2_stylist_commissions.html", "commissions"},
    {"3_top_services_retail.html", "services"}, {"4_client_summary.html", "clients"},
    {"salon_sales_summary.csv", nullptr},
};

// The first parameter that is not empty, of names in order.
std::string FirstQueryValue(const TRouteCall& call, std::initializer_list<const char*> names) {
  for (const char* name : names) {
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
  std::string type = FirstQueryValue(call, {"type", "kind"});
  if (type.empty()) type = "daily_closing";
  Json answer = Json::object();
  answer["ok"] = true;
  answer["type"] = type;
  answer["html"] = documents::ReportHtml(LoadReportData(context.store, type));
  return SendJson(CompactJson(answer));
}

// Writes the five files in order; a failure raises (answered 500) and leaves the files
// already written in place.
TApiReply ExportReportsRoute(TSalonRouteContext& context, const TRouteCall&) {
  const std::string export_dir = context.root_folder + "exports/";
  std::filesystem::create_directories(export_dir);
  for (const TExportFile& file : kExportFiles) {
    const std::string path = export_dir + file.name;
    if (file.report_kind)
      documents::ExportReportFile(LoadReportData(context.store, file.report_kind), file.report_kind,
                                  path);
    else
      documents::ExportSalesCsv(
          [&context](const TSaleVisitor& visit) { VisitSalesNewestFirst(context.store, visit); },
          path);
  }
  Json answer = Json::object();
  answer["ok"] = true;
  answer["exportDir"] = export_dir;
  return SendJson(CompactJson(answer));
}

}  // namespace

std::string QueryValue(const std::string& raw_query, const std::string& name) {
  httplib::Params params;
  httplib::detail::parse_query_text(raw_query, params);
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

void AddDocumentRoutes(TRouteTable& table, TSalonStage& stage) {
  table.push_back(stage.Read("/api/receipt-view", {TAccessNeed::Read}, ReceiptViewRoute));
  table.push_back(stage.Read("/api/payout-view", {TAccessNeed::Read}, PayoutViewRoute));
  table.push_back(stage.Read("/api/report-preview", {TAccessNeed::Read}, ReportPreviewRoute));
  table.push_back(stage.Write("/api/export-reports", {TAccessNeed::Export}, ExportReportsRoute));
}

}  // namespace tavora
