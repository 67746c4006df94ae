/*
 * Renders the bodies of four management reports as HTML: the daily closing sheet, the commission
 * statement, the services and retail summary and the client summary. Each function takes report
 * data that has already been loaded. It turns each record list into table rows through TableRows
 * and a per-record lambda, then wraps those rows in the shared jr- table markup that DocumentCss
 * styles. Every text field goes through HtmlEscape and every amount through EscKes, while fixed
 * headings are written as ready-made HTML. Nothing here reads the store or keeps state between
 * calls.
 */
#include "documents/report_bodies.h"

#include "common/money.h"
#include "documents/report_parts.h"
#include "documents/style.h"
#include "documents/text_columns.h"

namespace tavora::documents {
namespace {

// Money a client paid through a verified prompt that no sale has taken yet.
std::string UnclaimedPaymentsSection(const std::vector<TConfirmedPayment>& unclaimed) {
  // The row builder and the colspan of the empty row both count three columns, matching the
  // Reference, Verified and Amount headings below; changing the columns means changing all three.
  std::string rows = TableRows(
      unclaimed,
      [](const TConfirmedPayment& p) {
        return "<tr><td><code>" + HtmlEscape(p.reference) + "</code></td><td>" +
               HtmlEscape(p.confirmed_at) + "</td><td class=\"jr-num\">" +
               EscKes(p.amount_kes) + "</td></tr>";
      },
      EmptyRow(3, "Every verified payment is on a sale."));
  return "<h3>Verified payments not yet on a sale</h3><div class=\"jr-table-wrap\">"
         "<table class=\"jr-tbl\"><thead><tr><th>Reference</th><th>Verified</th>"
         "<th class=\"jr-num\">Amount KES</th></tr></thead><tbody>" +
         rows + "</tbody></table></div>";
}

}  // namespace

// The body runs in a fixed order: the takings split by channel and by source, the latest receipts,
// the discounts section, then the unclaimed payments.
std::string DailyClosingBody(const TReportData& data) {
  const TPeriodTakings& f = data.takings;
  // Example: net takings of 40,000 with 12,000 earned commission leave a house share of 28,000;
  // when commission exceeds net, the share prints as 0.
  const double house_share = HouseShare(f.net_kes, data.earned_commission_kes);
  std::string rows = TableRows(
      data.recent_sales,
      [](const TSalonSaleRecord& r) {
        // The M-Pesa reference gets its own line under the payment method only when one was
        // recorded; other rows show the method alone.
        std::string ref_part =
            r.mpesa_ref.empty() ? "" : "<br><code>" + HtmlEscape(r.mpesa_ref) + "</code>";
        // Seven cells per row, matching the seven headings and EmptyRow(7): receipt number with
        // its date as a muted caption, client, stylist, service, payment, commission and the bold
        // total.
        return "<tr><td><strong>" + HtmlEscape(r.receipt_no) + "</strong>" + kRowCaption +
               HtmlEscape(r.sale_date) + "</span></td><td>" + HtmlEscape(r.client_name) +
               "</td><td>" + HtmlEscape(r.stylist_name) + "</td><td>" + HtmlEscape(r.service_name) +
               "</td><td>" + HtmlEscape(r.payment_method) + ref_part +
               "</td><td class=\"jr-num\">" + EscKes(r.commission_kes) +
               "</td><td class=\"jr-num\"><strong>" + EscKes(r.total_amount_kes) +
               "</strong></td></tr>";
      },
      EmptyRow(7, "No salon receipts recorded yet."));
  // The typed-code amount is the M-Pesa money not matched to a verified prompt: collections of
  // 5,000 with 3,200 verified print 1,800. RoundMoney clears the floating-point residue the
  // subtraction can leave.
  const double typed = RoundMoney(f.mpesa_kes - f.mpesa_verified_kes);
  return "<div class=\"jr-grid\">  <div class=\"jr-kv\"><strong>Cash Collected (Net):</strong> " +
         EscKes(f.cash_kes) + "    <br><strong>M-Pesa Collections:</strong> " +
         EscKes(f.mpesa_kes) + "    <br>M-Pesa (verified prompt): " +
         EscKes(f.mpesa_verified_kes) + "    <br>M-Pesa (typed code): " + EscKes(typed) +
         "    <br><strong>Card Payments:</strong> " +
         EscKes(f.card_kes) + "</div>" +
         "  <div class=\"jr-kv\"><strong>Services Revenue:</strong> " +
         EscKes(f.service_kes) + "    <br><strong>Retail Add-Ons:</strong> " +
         EscKes(f.retail_kes) +
         "    <br><strong>Salon House Share (After Commission):</strong> <strong>" +
         EscKes(house_share) + "</strong></div>" + "</div>" +
         "<div class=\"jr-table-wrap\"><table class=\"jr-tbl\">" +
         "<thead><tr><th>Receipt &amp; Date</th><th>Client</th><th>Stylist / Barber</th>"
         "<th>Service / Items</th>" +
         "<th>Payment &amp; Ref</th><th class=\"jr-num\">Commission</th>"
         "<th class=\"jr-num\">Total KES</th></tr></thead>" +
         "<tbody>" + rows + "</tbody></table></div>" + PriceChangesSection(data.price_changes) +
         UnclaimedPaymentsSection(data.unclaimed);
}

// The stylist table prints the earned, paid and balance figures exactly as the records hold them;
// nothing is recomputed here.
std::string CommissionsBody(const TReportData& data) {
  std::string stylist_rows = TableRows(
      data.stylists,
      [](const TStylistRecord& r) {
        // Chair number and specialty share the caption under the name. The rate prints with one
        // decimal, so 12.5 shows as "12.5%" and 10 as "10.0%".
        return "<tr><td><strong>" + HtmlEscape(r.stylist_name) + "</strong>" + kRowCaption +
               HtmlEscape(r.chair_no) + " &bull; " + HtmlEscape(r.specialty) +
               "</span></td><td class=\"jr-num\">" + FixedDecimals(r.commission_pct, 1) +
               "%</td><td class=\"jr-num\">" + std::to_string(r.sales_count) +
               "</td><td class=\"jr-num\">" + EscKes(r.service_revenue_kes) +
               "</td><td class=\"jr-num\">" + EscKes(r.earned_commission_kes) +
               "</td><td class=\"jr-num\">" + EscKes(r.paid_commission_kes) +
               "</td><td class=\"jr-num\"><strong>" + EscKes(r.balance_due_kes) +
               "</strong></td></tr>";
      },
      EmptyRow(7, "No stylists or barbers added yet."));
  std::string payout_rows = TableRows(
      data.payouts,
      [](const TCommissionPayoutRecord& r) {
        // Method and reference are joined before escaping, giving one cell such as "M-Pesa (REF)";
        // without a reference only the method shows.
        std::string mode = r.payment_method;
        if (!r.payment_ref.empty()) mode += " (" + r.payment_ref + ")";
        return "<tr><td><strong>" + HtmlEscape(r.voucher_no) + "</strong></td><td>" +
               HtmlEscape(r.payout_date) + "</td><td>" + HtmlEscape(r.stylist_name) + "</td><td>" +
               HtmlEscape(mode) + "</td><td class=\"jr-num\"><strong>" + EscKes(r.amount_kes) +
               "</strong></td><td class=\"jr-num\">" + EscKes(r.balance_after_kes) + "</td></tr>";
      },
      EmptyRow(6, "No commission payout vouchers issued yet."));
  // The heading cells follow the same order as the cells built for each stylist row above, and the
  // payout table follows under its own section heading.
  return "<div class=\"jr-table-wrap\"><table class=\"jr-tbl\"><thead><tr><th>Stylist / Barber"
         "</th><th class=\"jr-num\">Rate</th><th class=\"jr-num\">Visits</th>"
         "<th class=\"jr-num\">Services Revenue</th><th class=\"jr-num\">Earned Commission</th>"
         "<th class=\"jr-num\">Paid Out</th><th class=\"jr-num\">Balance Due</th></tr></thead>"
         "<tbody>" +
         stylist_rows + "</tbody></table></div>" +
         SectionHeading("Recent Commission Payout Vouchers") +
         "<div class=\"jr-table-wrap\"><table class=\"jr-tbl\">" +
         "<thead><tr><th>Voucher No</th><th>Date</th><th>Stylist</th><th>Payment Mode</th>"
         "<th class=\"jr-num\">Paid KES</th><th class=\"jr-num\">Balance After</th></tr></thead>" +
         "<tbody>" + payout_rows + "</tbody></table></div>";
}

// The services table opens the body, so its heading takes a 4 px top margin instead of the default
// 14 px that the retail heading uses.
std::string ServicesBody(const TReportData& data) {
  std::string service_rows = TableRows(
      data.services,
      [](const TServicePerformanceRow& r) {
        return "<tr><td><strong>" + HtmlEscape(r.service_name) + "</strong></td><td>" +
               HtmlEscape(r.category) + "</td><td class=\"jr-num\">" + std::to_string(r.sessions) +
               "</td><td class=\"jr-num\"><strong>" + EscKes(r.revenue_kes) +
               "</strong></td><td class=\"jr-num\">" + EscKes(r.commission_kes) + "</td></tr>";
      },
      EmptyRow(5, "No completed salon services recorded yet."));
  std::string product_rows = TableRows(
      data.products,
      [](const TProductRecord& r) {
        // Quantities go through FormatQty and are then escaped like any other text, because the
        // formatted string is inserted into the markup as it is.
        return "<tr><td><code>" + HtmlEscape(r.sku) + "</code></td><td><strong>" +
               HtmlEscape(r.product_name) + "</strong> (" + HtmlEscape(r.category) +
               ")</td><td class=\"jr-num\">" + HtmlEscape(FormatQty(r.stock_qty)) +
               "</td><td class=\"jr-num\">" + HtmlEscape(FormatQty(r.sold_qty)) +
               "</td><td class=\"jr-num\"><strong>" + EscKes(r.selling_price_kes) +
               "</strong></td></tr>";
      },
      EmptyRow(5, "No retail products added yet."));
  return SectionHeading("Top Performing Salon &amp; Barber Services", 4) +
         "<div class=\"jr-table-wrap\">"
         "<table class=\"jr-tbl\"><thead><tr><th>Service</th><th>Category</th>"
         "<th class=\"jr-num\">Sessions</th><th class=\"jr-num\">Revenue KES</th>"
         "<th class=\"jr-num\">Stylist Commission</th></tr></thead><tbody>" +
         service_rows + "</tbody></table></div>" +
         SectionHeading("Retail Add-Ons &amp; Shelf Stock Summary") +
         "<div class=\"jr-table-wrap\"><table class=\"jr-tbl\">" +
         "<thead><tr><th>Code</th><th>Product &amp; Category</th><th class=\"jr-num\">In Stock"
         "</th><th class=\"jr-num\">Units Sold</th><th class=\"jr-num\">Retail Price</th></tr>"
         "</thead>" +
         "<tbody>" + product_rows + "</tbody></table></div>";
}

std::string ClientsBody(const TReportData& data) {
  std::string rows = TableRows(
      data.clients,
      [](const TClientSummaryRow& r) {
        // A client with no phone shows a fixed placeholder character instead of an empty cell.
        // Visits print as a plain integer.
        return "<tr><td><strong>" + HtmlEscape(r.client_name) + "</strong></td><td>" +
               (r.phone.empty() ? std::string("\xE2\x80\x94") : HtmlEscape(r.phone)) +
               "</td><td class=\"jr-num\">" + std::to_string(r.visits) + "</td><td>" +
               HtmlEscape(r.last_visit) + "</td><td>" + HtmlEscape(r.preferred_stylist) +
               "</td><td class=\"jr-num\"><strong>" + EscKes(r.total_spend_kes) +
               "</strong></td></tr>";
      },
      EmptyRow(6, "No client visits recorded yet."));
  return "<div class=\"jr-table-wrap\"><table class=\"jr-tbl\"><thead><tr><th>Client Name</th>"
         "<th>Phone</th><th class=\"jr-num\">Visits</th><th>Last Visit</th>"
         "<th>Preferred Stylist</th><th class=\"jr-num\">Total Spend KES</th></tr></thead><tbody>" +
         rows + "</tbody></table></div>";
}

}  // namespace tavora::documents
