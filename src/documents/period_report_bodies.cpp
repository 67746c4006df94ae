/*
 * Produces the HTML bodies of two reports from TReportData: the period summary, with takings by
 * payment method and by kind, the house share, a table of takings by day and the price changes
 * section; and the stylist statement table. Both tables are built by TableRows with a row function
 * and an EmptyRow placeholder.
 */
#include "documents/report_bodies.h"
#include "documents/report_parts.h"
#include "documents/style.h"

namespace tavora::documents {
namespace {

// One row per day: date, receipt count, gross, refunds and, in bold, net.
std::string DayRow(const TDayTakings& day) {
  return "<tr><td>" + HtmlEscape(day.date) + "</td><td class=\"jr-num\">" +
         std::to_string(day.sales_count) + "</td><td class=\"jr-num\">" + EscKes(day.gross_kes) +
         "</td><td class=\"jr-num\">" + EscKes(day.refunds_kes) +
         "</td><td class=\"jr-num\"><strong>" + EscKes(day.net_kes) + "</strong></td></tr>";
}

std::string TakingsByDay(const std::vector<TDayTakings>& days) {
  return SectionHeading("Takings by day") +
         "<div class=\"jr-table-wrap\"><table class=\"jr-tbl\"><thead><tr><th>Date</th>"
         "<th class=\"jr-num\">Receipts</th><th class=\"jr-num\">Gross KES</th>"
         "<th class=\"jr-num\">Refunds KES</th><th class=\"jr-num\">Net KES</th></tr></thead>"
         "<tbody>" +
         TableRows(days, DayRow, EmptyRow(5, "No days in this period.")) +
         "</tbody></table></div>";
}

// Eight cells matching the statement header: name with the chair number as caption, visits from
// sales_count, services, shares, commission, tips, payouts and balance due.
std::string StatementRow(const TStylistPeriodRow& row) {
  const TStylistRecord& r = row.stylist;
  // kRowCaption opens the caption span that the literal after the chair number closes.
  return "<tr><td><strong>" + HtmlEscape(r.stylist_name) + "</strong>" + kRowCaption +
         HtmlEscape(r.chair_no) + "</span></td><td class=\"jr-num\">" +
         std::to_string(r.sales_count) + "</td><td class=\"jr-num\">" +
         EscKes(r.service_revenue_kes) + "</td><td class=\"jr-num\">" + EscKes(row.shares_kes) +
         "</td><td class=\"jr-num\">" + EscKes(r.earned_commission_kes) +
         "</td><td class=\"jr-num\">" + EscKes(row.tips_kes) + "</td><td class=\"jr-num\">" +
         EscKes(r.paid_commission_kes) + "</td><td class=\"jr-num\"><strong>" +
         EscKes(r.balance_due_kes) + "</strong></td></tr>";
}

}  // namespace

std::string PeriodSummaryBody(const TReportData& data) {
  const TPeriodTakings& f = data.takings;
  return "<div class=\"jr-grid\">  <div class=\"jr-kv\"><strong>Cash Collected (Net):</strong> " +
         EscKes(f.cash_kes) + "    <br><strong>M-Pesa Collections:</strong> " +
         EscKes(f.mpesa_kes) + "    <br><strong>Card Payments:</strong> " + EscKes(f.card_kes) +
         "</div>  <div class=\"jr-kv\"><strong>Services Revenue:</strong> " +
         EscKes(f.service_kes) + "    <br><strong>Retail Add-Ons:</strong> " +
         EscKes(f.retail_kes) + "    <br><strong>Commission Earned:</strong> " +
         EscKes(data.earned_commission_kes) +
         "    <br><strong>Salon House Share (After Commission):</strong> <strong>" +
         EscKes(HouseShare(f.net_kes, data.earned_commission_kes)) + "</strong></div></div>" +
         TakingsByDay(f.days) + PriceChangesSection(data.price_changes);
}

std::string StylistStatementBody(const TReportData& data) {
  return "<div class=\"jr-table-wrap\"><table class=\"jr-tbl\"><thead><tr><th>Stylist / Barber"
         "</th><th class=\"jr-num\">Visits</th><th class=\"jr-num\">Services</th>"
         "<th class=\"jr-num\">Shares</th><th class=\"jr-num\">Commission</th>"
         "<th class=\"jr-num\">Tips</th><th class=\"jr-num\">Payouts</th>"
         "<th class=\"jr-num\">Balance Due</th></tr></thead><tbody>" +
         TableRows(data.statement, StatementRow, EmptyRow(8, "No stylists or barbers added yet.")) +
         "</tbody></table></div><div class=\"jr-sub\">Services, shares, commission (shares and "
         "refund reversals included), tips and payouts are the period's; the balance due is what "
         "each is owed today.</div>";
}

}  // namespace tavora::documents
