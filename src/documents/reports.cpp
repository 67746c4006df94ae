/*
 * Assembles a whole management report from loaded report data. The report kind picks a title and a
 * body renderer from a fixed table. Every kind shares the letterhead, the figures grid with its
 * takings lines, the three signature lines and a footer with a "VERIFIED" stamp. The brand colour
 * in the settings feeds the style block, the emblem and the stamp alike. The export path wraps the
 * same fragment in a complete HTML page and passes it to WriteExportFile.
 */
#include "documents/reports.h"

#include "common/clock.h"
#include "documents/export_file.h"
#include "documents/report_bodies.h"
#include "documents/report_parts.h"
#include "documents/style.h"

namespace tavora::documents {
namespace {

// One row of the dispatch table: the kind it serves, the title printed in the letterhead and the
// function that renders that kind's body.
struct TReportLayout {
  TReportKind kind;
  const char* title;
  std::string (*body)(const TReportData&);
};

const TReportLayout kLayouts[] = {
    {TReportKind::kDailyClosing, "DAILY CLOSING & PAYMENT RECONCILIATION SHEET", DailyClosingBody},
    {TReportKind::kCommissions, "STYLIST & BARBER COMMISSION STATEMENT", CommissionsBody},
    {TReportKind::kServices, "TOP SERVICES & RETAIL PRODUCTS PERFORMANCE", ServicesBody},
    {TReportKind::kClients, "CLIENT VISIT & SPENDING SUMMARY", ClientsBody},
    {TReportKind::kPeriodSummary, "PERIOD SALES & TAKINGS SUMMARY", PeriodSummaryBody},
    {TReportKind::kStylistStatement, "STYLIST & BARBER PERIOD STATEMENT", StylistStatementBody},
};

// A linear search over the six entries; a kind with no entry falls back to the first one, the
// daily closing sheet.
const TReportLayout& LayoutOf(TReportKind kind) {
  for (const TReportLayout& layout : kLayouts)
    if (layout.kind == kind) return layout;
  return kLayouts[0];
}

std::string PeriodText(const TDatePeriod& period) {
  // A period whose from and to are equal prints that one date; otherwise the two are joined with "
  // to ".
  return period.from == period.to ? period.from : period.from + " to " + period.to;
}

// The title and every settings text are escaped; the emblem is drawn at 56 px.
std::string Letterhead(const TReportData& data, const char* title,
                       const std::string& prepared_date) {
  const TSalonSettings& settings = data.settings;
  return "  <div class=\"jr-hdr\">    <div class=\"jr-brand\">" + EmblemHtml(settings, 56) +
         "<div>      <h2 class=\"jr-title\">" + HtmlEscape(settings.salon_name) + "</h2>" +
         "      <div class=\"jr-sub\">" + HtmlEscape(settings.address_line) + " &bull; " +
         HtmlEscape(settings.phone_email) + "</div>      <div class=\"jr-sub\">" +
         HtmlEscape(settings.kra_pin) + " &bull; " + HtmlEscape(settings.mpesa_info) + "</div>" +
         "    </div></div>    <div class=\"jr-docbox\">" +
         "      <span class=\"jr-badge\">OFFICIAL SALON REPORT</span>" +
         "      <div style=\"font-size:12.5px;font-weight:900;margin-top:6px\">" +
         HtmlEscape(title) + "</div>      <div class=\"jr-sub\">Prepared: " +
         HtmlEscape(prepared_date) + "</div>      <div class=\"jr-sub\">Period: " +
         HtmlEscape(PeriodText(data.period)) + "</div>    </div>  </div>";
}

// The period's revenue, commission and clients; the appointments are today's and the
// commission due is owed now.
std::string FiguresGrid(const TReportData& data) {
  const TSalonKpis& k = data.kpis;
  const TPeriodTakings& t = data.takings;
  // Revenue here is gross sales, shown with the period's receipt count. The net figure and the
  // optional comparison with the previous period come from the takings lines added at the end.
  return "  <div class=\"jr-grid\">    <div class=\"jr-kv\"><strong>Total Salon Revenue:</strong> " +
         EscKes(t.gross_kes) + " (" + std::to_string(t.sales_count) + " Receipts)</div>" +
         "    <div class=\"jr-kv\"><strong>Commissions Earned vs Paid:</strong> " +
         EscKes(data.earned_commission_kes) + " Earned &bull; " + EscKes(k.commission_due_kes) +
         " Due</div>    <div class=\"jr-kv\"><strong>Today's Appointments:</strong> " +
         std::to_string(k.bookings_today_count) + " (" +
         std::to_string(k.completed_bookings_count) + " Completed)</div>" +
         "    <div class=\"jr-kv\"><strong>Clients Served:</strong> " +
         std::to_string(data.clients_count) + " Unique Clients</div>  </div>" +
         TakingsLines(t, data.previous_net_kes);
}

std::string SignCell(const std::string& title) {
  return "    <div><div class=\"jr-sign-line\">" + HtmlEscape(title) + "</div></div>";
}

}  // namespace

std::string ReportHtml(const TReportData& data) {
  // The preparation date defaults to TodayDate(), and that date also goes on the stamp.
  return ReportHtml(data, TodayDate());
}

std::string ReportHtml(const TReportData& data, const std::string& prepared_date) {
  const TSalonSettings& settings = data.settings;
  const TReportLayout& layout = LayoutOf(data.kind);
  // Inside jr-paper the order is letterhead, figures grid, the kind's body, the three signature
  // titles from the settings, then the footer text beside the stamp dated with the preparation
  // date.
  return DocumentCss(BrandColor(settings)) + "<div class=\"jr-paper\">" +
         Letterhead(data, layout.title, prepared_date) + FiguresGrid(data) + layout.body(data) +
         "  <div class=\"jr-signs\">" + SignCell(settings.sign1_title) +
         SignCell(settings.sign2_title) + SignCell(settings.sign3_title) + "  </div>" +
         "  <div class=\"jr-foot\"><div class=\"jr-sub\">" + HtmlEscape(settings.receipt_footer) +
         "</div>" + StampSvg(settings, prepared_date, "VERIFIED") + "</div>" + "</div>";
}

bool ExportReportFile(const TReportData& data, const std::string& kind,
                      const std::string& file_path) {
  // The kind text appears only in the page title, escaped. The print rule drops the page margin
  // and background and the paper's shadow and border.
  std::string page =
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tavora Salon Report "
      "\xE2\x80\x94 " +
      HtmlEscape(kind) + "</title>" +
      "<style>body{margin:20px;background:#f8fafc}@media print{body{margin:0;background:#fff}"
      ".jr-paper{box-shadow:none;border:none}}</style>" +
      "</head><body>" + ReportHtml(data) + "</body></html>";
  // CR LF goes after the closing html tag, and the function returns true whenever WriteExportFile
  // returns.
  WriteExportFile(file_path, page + "\r\n");
  return true;
}

}  // namespace tavora::documents
