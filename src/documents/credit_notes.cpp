/*
 * Renders a refund's credit note as an A4 HTML page and as 42-column thermal roll text.
 * CreditNoteHtml builds one concatenated string from the shared style, emblem, barcode and stamp
 * helpers, passing the typed values through HtmlEscape. ThermalCreditNoteText collects roll lines
 * in a vector through the wrapping and label helpers and joins them at the end. Both show a stock
 * line only when HasProducts finds a product line, and both fall back to "Shop" when the note has
 * no author.
 */
#include "documents/credit_notes.h"

#include "common/money.h"
#include "common/text.h"
#include "documents/receipts.h"
#include "documents/style.h"
#include "documents/text_columns.h"
#include "documents/thermal.h"
#include "store/refunds.h"

namespace tavora::documents {
namespace {

// Formats the amount with FormatKES and then escapes the result for HTML.
std::string EscKes(double amount) {
  return HtmlEscape(FormatKES(amount));
}

// Line breaks and tabs of a typed text as spaces, so it stays on the roll's own lines.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return text;
}

// A line counts as a product only when its kind is exactly "product"; every other kind is treated
// as a service.
bool HasProducts(const TCreditNoteRecord& note) {
  for (const TCreditLine& line : note.lines)
    if (line.kind == "product") return true;
  return false;
}

// One table row per credit line: bold name, type, quantity and bold refunded amount; kind
// "product" shows "Retail Add-On" and any other kind "Salon Service".
std::string LineRows(const TCreditNoteRecord& note) {
  std::string rows;
  for (const TCreditLine& line : note.lines)
    rows += "<tr><td><strong>" + HtmlEscape(line.name) + "</strong></td><td>" +
            (line.kind == "product" ? "Retail Add-On" : "Salon Service") +
            "</td><td class=\"jr-num\">" + HtmlEscape(FormatQty(line.qty)) +
            "</td><td class=\"jr-num\"><strong>" + EscKes(line.amount_kes) + "</strong></td></tr>";
  return rows;
}

// The method's display name, followed by the M-Pesa reference in brackets only when one is stored.
std::string MethodText(const TCreditNoteRecord& note) {
  std::string text = RefundMethodName(note.method);
  if (!note.mpesa_ref.empty()) text += " (Ref: " + note.mpesa_ref + ")";
  return text;
}

// Empty when no product line was refunded, so a services-only note says nothing about stock; the
// leading br puts it under the retail amount.
std::string StockText(const TCreditNoteRecord& note) {
  if (!HasProducts(note)) return "";
  return std::string("      <br><strong>Stock:</strong> ") +
         (note.restock ? "Returned to shelf" : "Not returned (damaged)");
}

}  // namespace

std::string CreditNoteHtml(const TCreditNoteRecord& note, const TSalonSettings& settings) {
  const std::string color = BrandColor(settings);
  // A note with an empty author is shown as issued by "Shop".
  const std::string author = note.author.empty() ? "Shop" : note.author;
  // Section order: style block, header with emblem and the CREDIT NOTE badge, client grid, line
  // table, amounts and method grid, totals with the amount in words, and a footer with the barcode
  // of the credit note number and a REFUNDED stamp dated by the refund date.
  return DocumentCss(color) + "<div class=\"jr-paper\">" + "  <div class=\"jr-hdr\">" +
         "    <div class=\"jr-brand\">" + EmblemHtml(settings, 58) + "<div>" +
         "      <h2 class=\"jr-title\">" + HtmlEscape(settings.salon_name) + "</h2>" +
         "      <div class=\"jr-sub\">" + HtmlEscape(settings.address_line) + " &bull; " +
         HtmlEscape(settings.phone_email) + "</div>" + "      <div class=\"jr-sub\">" +
         HtmlEscape(settings.kra_pin) + "</div>" + "    </div></div>" +
         "    <div class=\"jr-docbox\">" + "      <span class=\"jr-badge\">CREDIT NOTE</span>" +
         "      <div style=\"font-size:16px;font-weight:900;margin-top:6px\">" +
         HtmlEscape(note.credit_note_no) + "</div>" + "      <div class=\"jr-sub\">" +
         HtmlEscape(note.created_at) + "</div>" + "    </div>" + "  </div>" +
         "  <div class=\"jr-grid\">" + "    <div class=\"jr-kv\"><strong>Client:</strong> " +
         HtmlEscape(note.client_name) + "</div>" +
         "    <div class=\"jr-kv\"><strong>Original Receipt:</strong> " +
         HtmlEscape(note.receipt_no) + "</div>" + "    <div class=\"jr-kv\"><strong>" +
         HtmlEscape(DocumentStaffLabel(settings)) + ":</strong> " + HtmlEscape(note.stylist_name) +
         "</div>" + "    <div class=\"jr-kv\"><strong>Refund Date:</strong> " +
         HtmlEscape(note.refund_date) + "</div>" + "  </div>" +
         "  <div class=\"jr-table-wrap\"><table class=\"jr-tbl\">" +
         "    <thead><tr><th>Refunded Service / Retail Item</th><th>Type</th>"
         "<th class=\"jr-num\">Qty</th><th class=\"jr-num\">Refunded (KES)</th></tr></thead>" +
         "    <tbody>" + LineRows(note) + "</tbody>" + "  </table></div>" +
         "  <div class=\"jr-grid\">" +
         "    <div class=\"jr-kv\"><strong>Services Refunded:</strong> " +
         EscKes(note.service_amount_kes) + "      <br><strong>Retail Refunded:</strong> " +
         EscKes(note.product_amount_kes) + StockText(note) + "</div>" +
         "    <div class=\"jr-kv\"><strong>Refunded By:</strong> " + HtmlEscape(MethodText(note)) +
         "      <br><strong>Reason:</strong> " + HtmlEscape(note.reason) +
         "      <br><strong>Issued By:</strong> " + HtmlEscape(author) + "</div>" + "  </div>" +
         "  <div class=\"jr-tot\">" +
         "    <div><div style=\"font-size:11px;color:#831843;font-weight:800\">AMOUNT REFUNDED IN "
         "WORDS</div>" +
         "      <div style=\"font-weight:800\">" + HtmlEscape(AmountInWords(note.amount_kes)) +
         "</div>" + "    </div>" +
         "    <div style=\"text-align:right\"><div style=\"font-size:11px;font-weight:800;color:" +
         HtmlEscape(color) + "\">TOTAL REFUNDED</div>" +
         "      <div style=\"font-size:22px;font-weight:900\">" + EscKes(note.amount_kes) +
         "</div></div>" + "  </div>" + "  <div class=\"jr-foot\"><div>" +
         BarcodeSvg(note.credit_note_no) + "</div>" +
         StampSvg(settings, note.refund_date, "REFUNDED") + "</div>" + "</div>";
}

std::string ThermalCreditNoteText(const TCreditNoteRecord& note, const TSalonSettings& settings) {
  std::vector<std::string> lines;
  // Both rules are kThermalColumns characters wide, so each fills exactly one roll line.
  const std::string rule(kThermalColumns, '-');
  const std::string double_rule(kThermalColumns, '=');
  // Header fields go through AddWrappedLines so a long name or address continues on further lines
  // instead of running past the roll's width.
  AddWrappedLines(lines, UpperAscii(settings.salon_name), true);
  AddWrappedLines(lines, settings.address_line, true);
  AddWrappedLines(lines, settings.phone_email, true);
  AddWrappedLines(lines, settings.kra_pin, true);
  lines.push_back(double_rule);
  lines.push_back(CenterLine("CREDIT NOTE"));
  lines.push_back(rule);
  lines.push_back(LabelValueLine("Credit Note No:", note.credit_note_no));
  lines.push_back(LabelValueLine("Receipt No:", note.receipt_no));
  // Only the first 16 characters of created_at are printed.
  lines.push_back(LabelValueLine("Date/Time:", CharPrefix(note.created_at, 16)));
  lines.push_back(LabelValueLine("Client:", note.client_name));
  lines.push_back(rule);
  for (const TCreditLine& line : note.lines) {
    // Product lines are tagged [RTL] and every other kind [SRV], since the roll has no separate
    // type column.
    const char* tag = line.kind == "product" ? " [RTL]" : " [SRV]";
    lines.push_back(
        LabelValueLine(FormatQty(line.qty) + "x " + line.name + tag, PlainMoney(line.amount_kes)));
  }
  lines.push_back(double_rule);
  lines.push_back(LabelValueLine("TOTAL REFUNDED:", FormatKES(note.amount_kes)));
  lines.push_back(double_rule);
  lines.push_back(LabelValueLine("Refund Mode:", RefundMethodName(note.method)));
  if (!note.mpesa_ref.empty()) lines.push_back(LabelValueLine("M-Pesa Ref:", note.mpesa_ref));
  // Same rule as the HTML page: the stock line appears only when a product was refunded.
  if (HasProducts(note))
    lines.push_back(LabelValueLine("Stock:", note.restock ? "Returned to shelf" : "Not returned"));
  // OneLine turns typed line breaks and tabs into spaces, so the reason is wrapped by
  // AddWrappedLines instead of breaking the roll's layout.
  AddWrappedLines(lines, "Reason: " + OneLine(note.reason), false);
  AddWrappedLines(lines, "Issued by: " + OneLine(note.author.empty() ? "Shop" : note.author),
                  false);
  lines.push_back(rule);
  AddWrappedLines(lines, settings.receipt_footer, true);
  // The collected lines are joined here into the finished text.
  return JoinThermalLines(lines);
}

}  // namespace tavora::documents
