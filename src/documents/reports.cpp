#include "documents/reports.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <functional>

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "documents/export_file.h"
#include "documents/style.h"
#include "documents/text_columns.h"
#include "store/kpis.h"
#include "store/salon_db.h"
#include "store/settings.h"
#include "store/stylists.h"

namespace tavora::documents {
namespace {

std::string Esc(const SQLite::Statement& row, const char* column) {
  return HtmlEscape(row.getColumn(column).getString());
}

std::string EscKes(double amount) {
  return HtmlEscape(FormatKES(amount));
}

std::string EscKes(const SQLite::Statement& row, const char* column) {
  return EscKes(row.getColumn(column).getDouble());
}

std::string EmptyRow(int columns, const char* message) {
  return "<tr><td colspan=\"" + std::to_string(columns) +
         "\" style=\"text-align:center;color:#64748b\">" + message + "</td></tr>";
}

// Runs a parameterless query and concatenates one row text per result row; the empty-table row
// when there are none.
std::string TableRows(TSalonSpaDB& store, const char* sql,
                      const std::function<std::string(SQLite::Statement&)>& row_html,
                      const std::string& empty_row) {
  SQLite::Statement q(store.Connection(), sql);
  std::string rows;
  while (q.executeStep()) rows += row_html(q);
  return rows.empty() ? empty_row : rows;
}

const char* const kRowCaption = "<br><span style=\"font-size:11px;color:#64748b\">";

std::string DailyClosingBody(TSalonSpaDB& store, const TSalonKpis& f) {
  double house_share =
      RoundMoney(std::max(0.0, f.total_revenue_kes - f.total_commission_earned_kes));
  std::string rows = TableRows(
      store, "SELECT * FROM sales ORDER BY id DESC LIMIT 100;",
      [](SQLite::Statement& r) {
        std::string ref = r.getColumn("mpesa_ref").getString();
        std::string ref_part = ref.empty() ? "" : "<br><code>" + HtmlEscape(ref) + "</code>";
        return "<tr><td><strong>" + Esc(r, "receipt_no") + "</strong>" + kRowCaption +
               Esc(r, "sale_date") + "</span></td><td>" + Esc(r, "client_name") + "</td><td>" +
               Esc(r, "stylist_name") + "</td><td>" + Esc(r, "service_name") + "</td><td>" +
               Esc(r, "payment_method") + ref_part + "</td><td class=\"jr-num\">" +
               EscKes(r, "commission_kes") + "</td><td class=\"jr-num\"><strong>" +
               EscKes(r, "total_amount_kes") + "</strong></td></tr>";
      },
      EmptyRow(7, "No salon receipts recorded yet."));
  return "<div class=\"jr-grid\">  <div class=\"jr-kv\"><strong>Cash Collected (Net):</strong> " +
         EscKes(f.cash_total_kes) + "    <br><strong>M-Pesa Collections:</strong> " +
         EscKes(f.mpesa_total_kes) + "    <br><strong>Card Payments:</strong> " +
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
         "<tbody>" + rows + "</tbody></table></div>";
}

std::string CommissionsBody(TSalonSpaDB& store) {
  const std::string stylist_query =
      std::string("SELECT st.id, st.stylist_name, st.chair_no, st.specialty, st.commission_pct, ") +
      kStylistFigureColumns + " FROM stylists st ORDER BY earned_comm DESC, st.stylist_name ASC;";
  std::string stylist_rows = TableRows(
      store, stylist_query.c_str(),
      [](SQLite::Statement& r) {
        double earned = RoundMoney(r.getColumn("earned_comm").getDouble());
        double paid = RoundMoney(r.getColumn("paid_comm").getDouble());
        double balance = RoundMoney(std::max(0.0, earned - paid));
        return "<tr><td><strong>" + Esc(r, "stylist_name") + "</strong>" + kRowCaption +
               Esc(r, "chair_no") + " &bull; " + Esc(r, "specialty") +
               "</span></td><td class=\"jr-num\">" +
               FixedDecimals(r.getColumn("commission_pct").getDouble(), 1) +
               "%</td><td class=\"jr-num\">" + std::to_string(r.getColumn("sales_cnt").getInt64()) +
               "</td><td class=\"jr-num\">" + EscKes(r, "srv_rev") + "</td><td class=\"jr-num\">" +
               EscKes(earned) + "</td><td class=\"jr-num\">" + EscKes(paid) +
               "</td><td class=\"jr-num\"><strong>" + EscKes(balance) + "</strong></td></tr>";
      },
      EmptyRow(7, "No stylists or barbers added yet."));
  std::string payout_rows = TableRows(
      store, "SELECT * FROM commission_payouts ORDER BY id DESC LIMIT 40;",
      [](SQLite::Statement& r) {
        std::string mode = r.getColumn("payment_method").getString();
        std::string ref = r.getColumn("payment_ref").getString();
        if (!ref.empty()) mode += " (" + ref + ")";
        return "<tr><td><strong>" + Esc(r, "voucher_no") + "</strong></td><td>" +
               Esc(r, "payout_date") + "</td><td>" + Esc(r, "stylist_name") + "</td><td>" +
               HtmlEscape(mode) + "</td><td class=\"jr-num\"><strong>" + EscKes(r, "amount_kes") +
               "</strong></td><td class=\"jr-num\">" + EscKes(r, "balance_after_kes") +
               "</td></tr>";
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

const char* const kServiceQuery =
    "SELECT COALESCE(NULLIF(service_name, ''), 'Salon Service') AS sname,   "
    "COALESCE(NULLIF(service_category, ''), 'General') AS scat,   "
    "COUNT(*) AS cnt, COALESCE(SUM(service_amount_kes), 0) AS rev, "
    "COALESCE(SUM(commission_kes), 0) AS comm FROM sales WHERE service_amount_kes > 0 "
    "GROUP BY sname, scat ORDER BY rev DESC, cnt DESC LIMIT 60;";

std::string ServicesBody(TSalonSpaDB& store) {
  std::string service_rows = TableRows(
      store, kServiceQuery,
      [](SQLite::Statement& r) {
        return "<tr><td><strong>" + Esc(r, "sname") + "</strong></td><td>" + Esc(r, "scat") +
               "</td><td class=\"jr-num\">" + std::to_string(r.getColumn("cnt").getInt64()) +
               "</td><td class=\"jr-num\"><strong>" + EscKes(r, "rev") +
               "</strong></td><td class=\"jr-num\">" + EscKes(r, "comm") + "</td></tr>";
      },
      EmptyRow(5, "No completed salon services recorded yet."));
  std::string product_rows = TableRows(
      store, "SELECT * FROM products ORDER BY sold_qty DESC, product_name ASC LIMIT 60;",
      [](SQLite::Statement& r) {
        return "<tr><td><code>" + Esc(r, "sku") + "</code></td><td><strong>" +
               Esc(r, "product_name") + "</strong> (" + Esc(r, "category") +
               ")</td><td class=\"jr-num\">" +
               HtmlEscape(FormatQty(r.getColumn("stock_qty").getDouble())) +
               "</td><td class=\"jr-num\">" +
               HtmlEscape(FormatQty(r.getColumn("sold_qty").getDouble())) +
               "</td><td class=\"jr-num\"><strong>" + EscKes(r, "selling_price_kes") +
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

const char* const kClientQuery =
    "SELECT client_name, MAX(client_phone) AS phone, COUNT(*) AS visits,   "
    "MAX(sale_date) AS last_visit, MAX(stylist_name) AS fav_stylist,   "
    "COALESCE(SUM(total_amount_kes), 0) AS total_spend FROM sales "
    "GROUP BY LOWER(TRIM(COALESCE(NULLIF(client_phone, ''), client_name))) "
    "ORDER BY total_spend DESC, visits DESC LIMIT 100;";

std::string ClientsBody(TSalonSpaDB& store) {
  std::string rows = TableRows(
      store, kClientQuery,
      [](SQLite::Statement& r) {
        std::string phone = r.getColumn("phone").getString();
        return "<tr><td><strong>" + Esc(r, "client_name") + "</strong></td><td>" +
               (phone.empty() ? std::string("\xE2\x80\x94") : HtmlEscape(phone)) +
               "</td><td class=\"jr-num\">" + std::to_string(r.getColumn("visits").getInt64()) +
               "</td><td>" + Esc(r, "last_visit") + "</td><td>" + Esc(r, "fav_stylist") +
               "</td><td class=\"jr-num\"><strong>" + EscKes(r, "total_spend") +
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

std::string ReportHtml(TSalonSpaDB& store, const std::string& kind) {
  return ReportHtml(store, LoadSettings(store), kind, TodayDate());
}

std::string ReportHtml(TSalonSpaDB& store, const TSalonSettings& settings, const std::string& kind,
                       const std::string& prepared_date) {
  std::string chosen = LowerAscii(Trim(kind));
  TSalonKpis f = LoadKpis(store);
  std::string title;
  std::string body;
  if (chosen == "commissions") {
    title = "STYLIST & BARBER COMMISSION STATEMENT";
    body = CommissionsBody(store);
  } else if (chosen == "services") {
    title = "TOP SERVICES & RETAIL PRODUCTS PERFORMANCE";
    body = ServicesBody(store);
  } else if (chosen == "clients") {
    title = "CLIENT VISIT & SPENDING SUMMARY";
    body = ClientsBody(store);
  } else {
    title = "DAILY CLOSING & PAYMENT RECONCILIATION SHEET";
    body = DailyClosingBody(store, f);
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

bool ExportReportFile(TSalonSpaDB& store, const std::string& kind, const std::string& file_path) {
  std::string page =
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tavora Salon Report "
      "\xE2\x80\x94 " +
      HtmlEscape(kind) + "</title>" +
      "<style>body{margin:20px;background:#f8fafc}@media print{body{margin:0;background:#fff}"
      ".jr-paper{box-shadow:none;border:none}}</style>" +
      "</head><body>" + ReportHtml(store, kind) + "</body></html>";
  WriteExportFile(file_path, page + "\r\n");
  return true;
}

}  // namespace tavora::documents
