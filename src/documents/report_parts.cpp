/*
 * Small stateless builders shared by the report bodies and the report page, turning amounts,
 * headings, period comparisons and price-change records into HTML fragments styled by the jr-
 * classes. Record text is escaped here. Titles and messages passed as const char* go in as they
 * are, so callers pass fixed text that is already valid HTML, such as "&amp;".
 */
#include "documents/report_parts.h"

#include <algorithm>
#include <cmath>

#include "common/money.h"
#include "documents/style.h"
#include "documents/text_columns.h"

namespace tavora::documents {

std::string EscKes(double amount) {
  return HtmlEscape(FormatKES(amount));
}

std::string EmptyRow(int columns, const char* message) {
  return "<tr><td colspan=\"" + std::to_string(columns) +
         "\" style=\"text-align:center;color:#64748b\">" + message + "</td></tr>";
}

std::string SectionHeading(const char* title, int top_px) {
  return "<h3 style=\"margin:" + std::to_string(top_px) +
         "px 0 8px;font-size:13.5px;font-weight:800;color:#831843\">" + title + "</h3>";
}

double HouseShare(double net_kes, double earned_commission_kes) {
  return RoundMoney(std::max(0.0, net_kes - earned_commission_kes));
}

std::string ChangeAgainst(double current, double previous) {
  // A zero previous amount gives no base to divide by, so the text reports that there is no
  // comparison instead of a percentage.
  if (previous == 0) return "(no takings to compare)";
  // Against the previous amount's size, so a rise reads "+" even after a period whose refunds
  // outweighed its sales.
  double change = std::round((current - previous) / std::fabs(previous) * 1000) / 10;
  if (change == 0) change = 0;  // no "-0.0"
  // Example: current 1,125 against previous 1,000 gives 0.125 × 1000 = 125, which becomes 12.5
  // after the division by 10 and prints as "(+12.5%)"; a fall to 900 prints "(-10.0%)".
  return std::string("(") + (change >= 0 ? "+" : "") + FixedDecimals(change, 1) + "%)";
}

std::string TakingsLines(const TPeriodTakings& takings, std::optional<double> previous_net) {
  std::string previous;
  // The previous-period line and its percentage are added only when a previous net amount was
  // given; otherwise the block ends at net takings.
  if (previous_net)
    previous = "    <br><strong>Previous period:</strong> " + EscKes(*previous_net) + " " +
               ChangeAgainst(takings.net_kes, *previous_net);
  return "  <div class=\"jr-grid\">    <div class=\"jr-kv\"><strong>Gross Sales:</strong> " +
         EscKes(takings.gross_kes) + "    <br><strong>Refunds (Credit Notes):</strong> " +
         EscKes(takings.refunds_kes) + "    <br><strong>Net Takings:</strong> <strong>" +
         EscKes(takings.net_kes) + "</strong>" + previous + "</div>  </div>";
}

namespace {

std::string LineOf(const TPriceChangeRecord& change) {
  // A negative line_index marks a discount on the whole bill rather than on one line. Its name,
  // when present, follows after a colon.
  if (change.line_index < 0)
    return "Bill discount" + (change.line_name.empty() ? "" : ": " + HtmlEscape(change.line_name));
  return HtmlEscape(change.line_name);
}

std::string PriceChangeRow(const TPriceChangeRecord& c) {
  return "<tr><td><strong>" + HtmlEscape(c.receipt_no) + "</strong>" + kRowCaption +
         HtmlEscape(c.changed_at) + "</span></td><td>" + HtmlEscape(c.author) + "</td><td>" +
         LineOf(c) + "</td><td class=\"jr-num\">" + EscKes(c.catalogue_price_kes) +
         "</td><td class=\"jr-num\"><strong>" + EscKes(c.charged_price_kes) +
         "</strong></td><td>" + HtmlEscape(c.reason) + "</td></tr>";
}

}  // namespace

std::string PriceChangesSection(const std::vector<TPriceChangeRecord>& changes) {
  // The six heading cells match the six cells of PriceChangeRow and the colspan of EmptyRow(6).
  return SectionHeading("Discounts and price changes") +
         "<div class=\"jr-table-wrap\"><table class=\"jr-tbl\"><thead><tr><th>Receipt &amp; "
         "When</th><th>Who</th><th>Line</th><th class=\"jr-num\">Catalogue Price</th>"
         "<th class=\"jr-num\">Charged Price</th><th>Reason</th></tr></thead><tbody>" +
         TableRows(changes, PriceChangeRow,
                   EmptyRow(6, "No discounts or price changes in this period.")) +
         "</tbody></table></div>";
}

}  // namespace tavora::documents
