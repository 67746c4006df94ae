/*
 * Renders a sale as the A4 HTML receipt and provides the refund line text and staff label that
 * other documents share. ReceiptHtml concatenates one string: style block, header, client grid,
 * item table, subtotals and payment grid, refund lines, totals with the amount in words, and a
 * footer with barcode, receipt footer and PAID stamp. The item table uses the sale's line items
 * and only falls back to the single service and product fields when there are none; amounts at or
 * below 0.009 count as absent.
 */
#include "documents/receipts.h"

#include <algorithm>

#include "common/money.h"
#include "common/text.h"
#include "documents/style.h"

namespace tavora::documents {
namespace {

// Amounts of 0.009 or less are treated as zero: 0.005 is hidden, while 0.01 is shown.
bool Shown(double amount) {
  return amount > 0.009;
}

std::string EscKes(double amount) {
  return HtmlEscape(FormatKES(amount));
}

std::string ItemRows(const TSalonSaleRecord& sale) {
  std::string rows;
  for (const TSaleLineItem& item : sale.items) {
    // Each item row: name with its category in small grey text, type, quantity, unit price and
    // line total.
    rows +=
        "<tr><td><strong>" + HtmlEscape(item.name) +
        "</strong><br><span style=\"color:#64748b;font-size:11px\">" + HtmlEscape(item.category) +
        "</span></td><td>" + (item.kind == "product" ? "Retail Add-On" : "Salon Service") +
        "</td><td class=\"jr-num\">" + HtmlEscape(FormatQty(item.qty)) +
        "</td><td class=\"jr-num\">" + EscKes(item.unit_price_kes) +
        "</td><td class=\"jr-num\"><strong>" + EscKes(item.line_total_kes) + "</strong></td></tr>";
  }
  // When the sale has line items, the service and product fields are not shown at all.
  if (!sale.items.empty()) return rows;
  // The fallback service row always shows quantity 1, with the unit price equal to the amount.
  if (Shown(sale.service_amount_kes))
    rows += "<tr><td><strong>" + HtmlEscape(sale.service_name) +
            "</strong></td><td>Salon Service</td><td class=\"jr-num\">1</td><td class=\"jr-num\">" +
            EscKes(sale.service_amount_kes) + "</td><td class=\"jr-num\"><strong>" +
            EscKes(sale.service_amount_kes) + "</strong></td></tr>";
  if (Shown(sale.product_amount_kes))
    rows += "<tr><td><strong>" + HtmlEscape(sale.product_name) +
            "</strong></td><td>Retail Add-On</td><td class=\"jr-num\">" +
            HtmlEscape(FormatQty(sale.product_qty)) + "</td><td class=\"jr-num\">" +
            EscKes(sale.product_amount_kes / std::max(sale.product_qty, 1.0)) +
            "</td><td class=\"jr-num\"><strong>" + EscKes(sale.product_amount_kes) +
            "</strong></td></tr>";
  return rows;
}

// The bill discount and the tips, each on its own line when the sale has one.
std::string DiscountAndTipRows(const TSalonSaleRecord& sale) {
  std::string rows;
  // The discount is shown with its reason in brackets and a minus sign before the amount.
  if (Shown(sale.discount_kes))
    rows += "      <br><strong>Discount (" + HtmlEscape(sale.discount_reason) + "):</strong> -" +
            EscKes(sale.discount_kes);
  if (Shown(sale.tips_kes)) rows += "      <br><strong>Tips:</strong> " + EscKes(sale.tips_kes);
  return rows;
}

// One line "REFUNDED CRN-… KES x" per credit note against the sale, oldest first.
std::string RefundLines(const TSalonSaleRecord& sale) {
  // A sale without credit notes gets no refund block at all.
  if (sale.refunds.empty()) return "";
  std::string lines =
      "  <div class=\"jr-refunds\" style=\"margin:8px 0;font-weight:800;color:#b91c1c\">";
  for (const TRefundMark& mark : sale.refunds)
    lines += "<div>" + HtmlEscape(RefundLineText(mark)) + "</div>";
  return lines + "</div>";
}

std::string MpesaText(const TSalonSaleRecord& sale) {
  // Without an M-Pesa amount the text is "KES 0.00" and no reference is added.
  if (!Shown(sale.mpesa_amount_kes)) return "KES 0.00";
  // The text is left unescaped here because the caller passes it through HtmlEscape.
  return FormatKES(sale.mpesa_amount_kes) + " (Ref: " + sale.mpesa_ref + ")";
}

}  // namespace

// For credit note CRN-7 of 500 this gives "REFUNDED CRN-7 " followed by FormatKES(500).
std::string RefundLineText(const TRefundMark& mark) {
  return "REFUNDED " + mark.credit_note_no + " " + FormatKES(mark.amount_kes);
}

std::string DocumentStaffLabel(const TSalonSettings& settings) {
  // A blank or whitespace-only staff label falls back to "Stylist / Barber".
  std::string label = Trim(settings.staff_label);
  return label.empty() ? "Stylist / Barber" : label;
}

std::string ReceiptHtml(const TSalonSaleRecord& sale, const TSalonSettings& settings) {
  std::string color = BrandColor(settings);
  // The phone goes in brackets after the client name only when one is stored; it is escaped here
  // because it is appended later without escaping.
  std::string phone = sale.client_phone.empty() ? "" : " (" + HtmlEscape(sale.client_phone) + ")";
  // The TOTAL PAID figure and the amount in words both come from total_amount_kes, the M-Pesa info
  // from the settings sits under the words, and the stamp is dated by sale_date.
  return DocumentCss(color) + "<div class=\"jr-paper\">" + "  <div class=\"jr-hdr\">" +
         "    <div class=\"jr-brand\">" + EmblemHtml(settings, 58) + "<div>" +
         "      <h2 class=\"jr-title\">" + HtmlEscape(settings.salon_name) + "</h2>" +
         "      <div class=\"jr-sub\">" + HtmlEscape(settings.tagline) + "</div>" +
         "      <div class=\"jr-sub\">" + HtmlEscape(settings.address_line) + " &bull; " +
         HtmlEscape(settings.phone_email) + "</div>" + "      <div class=\"jr-sub\">" +
         HtmlEscape(settings.kra_pin) + "</div>" + "    </div></div>" +
         "    <div class=\"jr-docbox\">" +
         "      <span class=\"jr-badge\">OFFICIAL SALON RECEIPT</span>" +
         "      <div style=\"font-size:16px;font-weight:900;margin-top:6px\">" +
         HtmlEscape(sale.receipt_no) + "</div>" + "      <div class=\"jr-sub\">" +
         HtmlEscape(sale.created_at) + "</div>" + "    </div>" + "  </div>" +
         "  <div class=\"jr-grid\">" + "    <div class=\"jr-kv\"><strong>Client:</strong> " +
         HtmlEscape(sale.client_name) + phone + "</div>" + "    <div class=\"jr-kv\"><strong>" +
         HtmlEscape(DocumentStaffLabel(settings)) + ":</strong> " + HtmlEscape(sale.stylist_name) +
         "</div>" + "    <div class=\"jr-kv\"><strong>Payment Method:</strong> " +
         HtmlEscape(sale.payment_method) + "</div>" +
         "    <div class=\"jr-kv\"><strong>Receipt Date:</strong> " + HtmlEscape(sale.sale_date) +
         "</div>" + "  </div>" + "  <div class=\"jr-table-wrap\"><table class=\"jr-tbl\">" +
         "    <thead><tr><th>Service / Retail Item</th><th>Type</th><th class=\"jr-num\">Qty</th>"
         "<th class=\"jr-num\">Unit Price</th><th class=\"jr-num\">Total (KES)</th></tr></thead>" +
         "    <tbody>" + ItemRows(sale) + "</tbody>" + "  </table></div>" +
         "  <div class=\"jr-grid\">" +
         "    <div class=\"jr-kv\"><strong>Services Subtotal:</strong> " +
         EscKes(sale.service_amount_kes) + "      <br><strong>Retail Add-Ons:</strong> " +
         EscKes(sale.product_amount_kes) + DiscountAndTipRows(sale) + "</div>" +
         "    <div class=\"jr-kv\"><strong>M-Pesa Paid:</strong> " + HtmlEscape(MpesaText(sale)) +
         "      <br><strong>Cash Tendered:</strong> " + EscKes(sale.cash_amount_kes) +
         "      <br><strong>Card Paid:</strong> " + EscKes(sale.card_amount_kes) +
         "      <br><strong>Change Returned:</strong> <strong>" + EscKes(sale.change_given_kes) +
         "</strong></div>" + "  </div>" + RefundLines(sale) + "  <div class=\"jr-tot\">" +
         "    <div><div style=\"font-size:11px;color:#831843;font-weight:800\">AMOUNT IN "
         "WORDS</div>" +
         "      <div style=\"font-weight:800\">" +
         HtmlEscape(AmountInWords(sale.total_amount_kes)) + "</div>" +
         "      <div style=\"font-size:11.5px;color:#475569;margin-top:2px\">" +
         HtmlEscape(settings.mpesa_info) + "</div>" + "    </div>" +
         "    <div style=\"text-align:right\"><div style=\"font-size:11px;font-weight:800;color:" +
         HtmlEscape(color) + "\">TOTAL PAID</div>" +
         "      <div style=\"font-size:22px;font-weight:900\">" + EscKes(sale.total_amount_kes) +
         "</div></div>" + "  </div>" + "  <div class=\"jr-foot\"><div>" +
         BarcodeSvg(sale.receipt_no) + "    <div class=\"jr-sub\" style=\"margin-top:6px\">" +
         HtmlEscape(settings.receipt_footer) + "</div></div>" +
         StampSvg(settings, sale.sale_date, "PAID") + "</div>" + "</div>";
}

}  // namespace tavora::documents
