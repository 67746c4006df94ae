#include "documents/reports.h"

#include <algorithm>
#include <vector>

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "documents/export_file.h"
#include "documents/style.h"
#include "documents/text_columns.h"

namespace tavora::documents {
namespace {

std::string EscKes(double amount) {
  return HtmlEscape(FormatKES(amount));
}

std::string EmptyRow(int columns, const char* message) {
  return "<tr><td colspan=\"" + std::to_string(columns) +
         "\" style=\"text-align:center;color:#64748b\">" + message + "</td></tr>";
}

// One row text per record concatenated; the empty-table row when there are none.
template <typename R, typename RowHtml>
std::string TableRows(const std::vector<R>& records, RowHtml row_html,
                      const std::string& empty_row) {
  std::string rows;
  for (const R& record : records) rows += row_html(record);
  return rows.empty() ? empty_row : rows;
}

const char* const kRowCaption = "<br><span style=\"font-size:11px;color:#64748b\">";

// Money a client paid through a verified prompt that no sale has taken yet.
std::string UnclaimedPaymentsSection(const std::vector<TConfirmedPayment>& unclaimed) {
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

std::string DailyClosingBody(const TReportData& data) {
  const TSalonKpis& f = data.kpis;
  double house_share =
      RoundMoney(std::max(0.0, f.total_revenue_kes - f.total_commission_earned_kes));
  std::string rows = TableRows(
      data.recent_sales,
      [](const TSalonSaleRecord& r) {
        std::string ref_part =
            r.mpesa_ref.empty() ? "" : "<br><code>" + HtmlEscape(r.mpesa_ref) + "</code>";
        return "<tr><td><strong>" + HtmlEscape(r.receipt_no) + "</strong>" + kRowCaption +
               HtmlEscape(r.sale_date) + "</span></td><td>" + HtmlEscape(r.client_name) +
               "</td><td>" + HtmlEscape(r.stylist_name) + "</td><td>" + HtmlEscape(r.service_name) +
               "</td><td>" + HtmlEscape(r.payment_method) + ref_part +
               "</td><td class=\"jr-num\">" + EscKes(r.commission_kes) +
               "</td><td class=\"jr-num\"><strong>" + EscKes(r.total_amount_kes) +
               "</strong></td></tr>";
      },
      EmptyRow(7, "No salon receipts recorded yet."));
  const double typed = RoundMoney(f.mpesa_total_kes - data.mpesa_verified_kes);
  return "<div class=\"jr-grid\">  <div class=\"jr-kv\"><strong>Cash Collected (Net):</strong> " +
         EscKes(f.cash_total_kes) + "    <br><strong>M-Pesa Collections:</strong> " +
         EscKes(f.mpesa_total_kes) + "    <br>M-Pesa (verified prompt): " +
         EscKes(data.mpesa_verified_kes) + "    <br>M-Pesa (typed code): " + EscKes(typed) +
         "    <br><strong>Card Payments:</strong> " +
         EscKes(f.card_total_kes) + "</div>" +
         "  <div class=\"jr-kv\"><strong>Services Revenue:</strong> " +
         EscKes(f.service_revenue_kes) + "    <br><strong>Retail Add-Ons:</strong> " +
         EscKes(f.retail_revenue_kes) +
         "    <br><strong>Salon House Share (After Commission):</strong> <strong>" +
         EscKes(house_share) + "</strong></div>" + "</div>" +
         "<div class=\"jr-table-wrap\"><table class=\"jr-tbl\">" +
         "<thead><tr><th>Receipt &amp; Date</th><th>Client</th><th>Stylist / Barber</th>"
         "<th>Service / Items</th>" +
         "<th>Payment &amp; Ref</th><th class=\"jr-num\">Commission</th>"
         "<th class=\"jr-num\">Total KES</th></tr></thead>" +
         "<tbody>" + rows + "</tbody></table></div>" + UnclaimedPaymentsSection(data.unclaimed);
}

std::string CommissionsBody(const TReportData& data) {
  std::string stylist_rows = TableRows(
      data.stylists,
      [](const TStylistRecord& r) {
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
        std::string mode = r.payment_method;
        if (!r.payment_ref.empty()) mode += " (" + r.payment_ref + ")";
        return "<tr><td><strong>" + HtmlEscape(r.voucher_no) + "</strong></td><td>" +
               HtmlEscape(r.payout_date) + "</td><td>" + HtmlEscape(r.stylist_name) + "</td><td>" +
               HtmlEscape(mode) + "</td><td class=\"jr-num\"><strong>" + EscKes(r.amount_kes) +
               "</strong></td><td class=\"jr-num\">" + EscKes(r.balance_after_kes) + "</td></tr>";
      },
      EmptyRow(6, "No commission payout vouchers issued yet."));
  return "<div class=\"jr-table-wrap\"><table class=\"jr-tbl\"><thead><tr><th>Stylist / Barber"
         "</th><th class=\"jr-num\">Rate</th><th class=\"jr-num\">Visits</th>"
         "<th class=\"jr-num\">Services Revenue</th><th class=\"jr-num\">Earned Commission</th>"
         "<th class=\"jr-num\">Paid Out</th><th class=\"jr-num\">Balance Due</th></tr></thead>"
         "<tbody>" +
         stylist_rows + "</tbody></table></div>" +
         "<h3 style=\"margin:14px 0 8px;font-size:13.5px;font-weight:800;color:#831843\">"
         "Recent Commission Payout Vouchers</h3>" +
         "<div class=\"jr-table-wrap\"><table class=\"jr-tbl\">" +
         "<thead><tr><th>Voucher No</th><th>Date</th><th>Stylist</th><th>Payment Mode</th>"
         "<th class=\"jr-num\">Paid KES</th><th class=\"jr-num\">Balance After</th></tr></thead>" +
         "<tbody>" + payout_rows + "</tbody></table></div>";
}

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
        return "<tr><td><code>" + HtmlEscape(r.sku) + "</code></td><td><strong>" +
               HtmlEscape(r.product_name) + "</strong> (" + HtmlEscape(r.category) +
               ")</td><td class=\"jr-num\">" + HtmlEscape(FormatQty(r.stock_qty)) +
               "</td><td class=\"jr-num\">" + HtmlEscape(FormatQty(r.sold_qty)) +
               "</td><td class=\"jr-num\"><strong>" + EscKes(r.selling_price_kes) +
               "</strong></td></tr>";
      },
      EmptyRow(5, "No retail products added yet."));
  return "<h3 style=\"margin:4px 0 8px;font-size:13.5px;font-weight:800;color:#831843\">"
         "Top Performing Salon &amp; Barber Services</h3><div class=\"jr-table-wrap\">"
         "<table class=\"jr-tbl\"><thead><tr><th>Service</th><th>Category</th>"
         "<th class=\"jr-num\">Sessions</th><th class=\"jr-num\">Revenue KES</th>"
         "<th class=\"jr-num\">Stylist Commission</th></tr></thead><tbody>" +
         service_rows + "</tbody></table></div>" +
         "<h3 style=\"margin:14px 0 8px;font-size:13.5px;font-weight:800;color:#831843\">"
         "Retail Add-Ons &amp; Shelf Stock Summary</h3>" +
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

std::string SignCell(const std::string& title) {
  return "    <div><div class=\"jr-sign-line\">" + HtmlEscape(title) + "</div></div>";
}

}  // namespace

std::string ReportHtml(const TReportData& data) {
  return ReportHtml(data, TodayDate());
}

std::string ReportHtml(const TReportData& data, const std::string& prepared_date) {
  const TSalonSettings& settings = data.settings;
  const TSalonKpis& f = data.kpis;
  std::string title;
  std::string body;
  switch (data.kind) {
    case TReportKind::kCommissions:
      title = "STYLIST & BARBER COMMISSION STATEMENT";
      body = CommissionsBody(data);
      break;
    case TReportKind::kServices:
      title = "TOP SERVICES & RETAIL PRODUCTS PERFORMANCE";
      body = ServicesBody(data);
      break;
    case TReportKind::kClients:
      title = "CLIENT VISIT & SPENDING SUMMARY";
      body = ClientsBody(data);
      break;
    case TReportKind::kDailyClosing:
      title = "DAILY CLOSING & PAYMENT RECONCILIATION SHEET";
      body = DailyClosingBody(data);
      break;
  }
  return DocumentCss(BrandColor(settings)) + "<div class=\"jr-paper\">" +
         "  <div class=\"jr-hdr\">" + "    <div class=\"jr-brand\">" + EmblemHtml(settings, 56) +
         "<div>" + "      <h2 class=\"jr-title\">" + HtmlEscape(settings.salon_name) + "</h2>" +
         "      <div class=\"jr-sub\">" + HtmlEscape(settings.address_line) + " &bull; " +
         HtmlEscape(settings.phone_email) + "</div>" + "      <div class=\"jr-sub\">" +
         HtmlEscape(settings.kra_pin) + " &bull; " + HtmlEscape(settings.mpesa_info) + "</div>" +
         "    </div></div>" + "    <div class=\"jr-docbox\">" +
         "      <span class=\"jr-badge\">OFFICIAL SALON REPORT</span>" +
         "      <div style=\"font-size:12.5px;font-weight:900;margin-top:6px\">" +
         HtmlEscape(title) + "</div>" +
         "      <div class=\"jr-sub\">Prepared: " + HtmlEscape(prepared_date) + "</div>" +
         "    </div>" + "  </div>" + "  <div class=\"jr-grid\">" +
         "    <div class=\"jr-kv\"><strong>Total Salon Revenue:</strong> " +
         EscKes(f.total_revenue_kes) + " (" + std::to_string(f.sales_count) + " Receipts)</div>" +
         "    <div class=\"jr-kv\"><strong>Commissions Earned vs Paid:</strong> " +
         EscKes(f.total_commission_earned_kes) + " Earned &bull; " + EscKes(f.commission_due_kes) +
         " Due</div>" + "    <div class=\"jr-kv\"><strong>Today's Appointments:</strong> " +
         std::to_string(f.bookings_today_count) + " (" +
         std::to_string(f.completed_bookings_count) + " Completed)</div>" +
         "    <div class=\"jr-kv\"><strong>Clients Served:</strong> " +
         std::to_string(f.clients_count) + " Unique Clients</div>" + "  </div>" + body +
         "  <div class=\"jr-signs\">" + SignCell(settings.sign1_title) +
         SignCell(settings.sign2_title) + SignCell(settings.sign3_title) + "  </div>" +
         "  <div class=\"jr-foot\"><div class=\"jr-sub\">" + HtmlEscape(settings.receipt_footer) +
         "</div>" + StampSvg(settings, prepared_date, "VERIFIED") + "</div>" + "</div>";
}

bool ExportReportFile(const TReportData& data, const std::string& kind,
                      const std::string& file_path) {
  std::string page =
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tavora Salon Report "
      "\xE2\x80\x94 " +
      HtmlEscape(kind) + "</title>" +
      "<style>body{margin:20px;background:#f8fafc}@media print{body{margin:0;background:#fff}"
      ".jr-paper{box-shadow:none;border:none}}</style>" +
      "</head><body>" + ReportHtml(data) + "</body></html>";
  WriteExportFile(file_path, page + "\r\n");
  return true;
}

}  // namespace tavora::documents
