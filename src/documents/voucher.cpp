/*
 * Renders the commission payout voucher as one HTML string, built by concatenation onto the shared
 * style block, emblem, barcode strip and stamp. Fields placed directly into the markup here go
 * through HtmlEscape. The brand colour is handed to DocumentCss unescaped and is escaped only
 * where it lands in an inline style, while the emblem, stamp and barcode functions receive the raw
 * values. The figure handed to the stylist adds the tips to the commission. SettledLines folds the
 * settled ledger entries into one reversal line per credit note.
 */
#include "documents/voucher.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/money.h"
#include "common/text.h"
#include "documents/receipts.h"
#include "documents/style.h"

namespace tavora::documents {
namespace {

// Printed as the payment reference when payout.payment_ref is empty.
const char* const kNoReference = "Cash Drawer Settlement";
// Printed under the amount in words when the payout notes are blank after trimming.
const char* const kAcknowledgement =
    "Stylist commission payout acknowledged as received in full for stated period.";

std::string EscKes(double amount) {
  return HtmlEscape(FormatKES(amount));
}

std::string StatementRow(const char* caption, double amount, bool bold) {
  // The caption is inserted unescaped, so it has to be markup-safe; each call here passes a fixed
  // literal.
  if (!bold)
    return std::string("      <tr><td>") + caption + "</td><td class=\"jr-num\">" + EscKes(amount) +
           "</td></tr>";
  return std::string("      <tr><td><strong>") + caption +
         "</strong></td><td class=\"jr-num\"><strong>" + EscKes(amount) + "</strong></td></tr>";
}

// "Tips: KES x" when the voucher paid tips, then "Refund reversals (CRN-…): -KES x" for each
// credit note whose commission reversals it took in, in the order they were made.
std::string SettledLines(const TCommissionPayoutRecord& payout) {
  std::vector<std::pair<std::string, double>> reversals;
  // Only entries of kind "reversal" count; entries with the same document_no are summed, so
  // reversals of 150 and 50 under one credit note print as a single line for their sum.
  for (const TStylistLedgerEntry& entry : payout.settled) {
    if (entry.kind != "reversal") continue;
    // A linear search over the collected notes keeps them in first-seen order, which is the order
    // of payout.settled.
    auto found = std::find_if(reversals.begin(), reversals.end(),
                              [&](const auto& note) { return note.first == entry.document_no; });
    if (found == reversals.end())
      reversals.emplace_back(entry.document_no, entry.amount_kes);
    else
      found->second += entry.amount_kes;
  }
  std::string lines;
  // Tips of 0.009 or less are treated as none, matching the threshold used on the receipts.
  if (payout.tips_kes > 0.009)
    lines += "<div>" + HtmlEscape("Tips: " + FormatKES(payout.tips_kes)) + "</div>";
  // Each sum is passed through RoundMoney before it is formatted, because adding several doubles
  // can leave fractions below a cent.
  for (const auto& [credit_note_no, amount] : reversals)
    lines +=
        "<div>" +
        HtmlEscape("Refund reversals (" + credit_note_no + "): " + FormatKES(RoundMoney(amount))) +
        "</div>";
  // With no tips and no reversals, the whole block is left out rather than emitted empty.
  if (lines.empty()) return "";
  return "  <div class=\"jr-kv jr-settled\" style=\"margin:8px 0\">" + lines + "</div>";
}

// The caption must already be escaped; the caller escapes the staff label and both sign titles
// before passing them.
std::string SignCell(const std::string& escaped_caption) {
  return "    <div><div class=\"jr-sign-line\">" + escaped_caption + "</div></div>";
}

}  // namespace

std::string PayoutVoucherHtml(const TCommissionPayoutRecord& payout,
                              const TSalonSettings& settings) {
  std::string color = BrandColor(settings);
  std::string staff = HtmlEscape(DocumentStaffLabel(settings));
  // Both fallbacks are constants and still go through HtmlEscape below, like any stored reference
  // or note.
  std::string reference = payout.payment_ref.empty() ? kNoReference : payout.payment_ref;
  std::string note = Trim(payout.notes).empty() ? kAcknowledgement : payout.notes;
  // What the stylist is handed: the commission and the tips the voucher pays with it.
  const double handed = RoundMoney(payout.amount_kes + payout.tips_kes);
  // Example: a commission of 1,500.00 with tips of 200.00 makes handed 1,700.00, shown in figures
  // and in words, while the "Commission Paid on This Voucher" row still shows 1,500.00.
  return DocumentCss(color) + "<div class=\"jr-paper\">" + "  <div class=\"jr-hdr\">" +
         "    <div class=\"jr-brand\">" + EmblemHtml(settings, 56) + "<div>" +
         "      <h2 class=\"jr-title\">" + HtmlEscape(settings.salon_name) + "</h2>" +
         "      <div class=\"jr-sub\">" + HtmlEscape(settings.address_line) + " &bull; " +
         HtmlEscape(settings.phone_email) + "</div>" + "    </div></div>" +
         "    <div class=\"jr-docbox\">" +
         "      <span class=\"jr-badge\">COMMISSION PAYOUT VOUCHER</span>" +
         "      <div style=\"font-size:16px;font-weight:900;margin-top:6px\">" +
         HtmlEscape(payout.voucher_no) + "</div>" + "      <div class=\"jr-sub\">" +
         HtmlEscape(payout.created_at) + "</div>" + "    </div>" + "  </div>" +
         "  <div class=\"jr-grid\">" + "    <div class=\"jr-kv\"><strong>" + staff +
         " Paid:</strong> <span style=\"font-size:15px;font-weight:900\">" +
         HtmlEscape(payout.stylist_name) + "</span></div>" +
         "    <div class=\"jr-kv\"><strong>Payout Date:</strong> " +
         HtmlEscape(payout.payout_date) + "</div>" +
         "    <div class=\"jr-kv\"><strong>Payment Method:</strong> " +
         HtmlEscape(payout.payment_method) + "</div>" +
         "    <div class=\"jr-kv\"><strong>Payment Reference:</strong> " + HtmlEscape(reference) +
         "</div>" + "  </div>" + "  <div class=\"jr-table-wrap\"><table class=\"jr-tbl\">" +
         "    <thead><tr><th>Commission Statement Line</th><th class=\"jr-num\">Amount (KES)</th>"
         "</tr></thead>" +
         "    <tbody>" +
         StatementRow("Cumulative Commission Earned to Date", payout.earned_snapshot_kes, false) +
         StatementRow("Previously Paid Commission Vouchers", payout.paid_before_kes, false) +
         StatementRow("Commission Paid on This Voucher", payout.amount_kes, true) +
         StatementRow("Remaining Commission Balance Due After Payout", payout.balance_after_kes,
                      true) +
         "    </tbody>" + "  </table></div>" + SettledLines(payout) + "  <div class=\"jr-tot\">" +
         "    <div><div style=\"font-size:11px;color:#831843;font-weight:800\">"
         "AMOUNT PAID IN WORDS</div>" +
         "      <div style=\"font-weight:800\">" + HtmlEscape(AmountInWords(handed)) + "</div>" +
         "      <div class=\"jr-sub\">" + HtmlEscape(note) + "</div>" + "    </div>" +
         "    <div style=\"text-align:right\"><div style=\"font-size:11px;font-weight:800;color:" +
         HtmlEscape(color) + "\">VOUCHER PAYOUT</div>" +
         "      <div style=\"font-size:22px;font-weight:900\">" + EscKes(handed) + "</div></div>" +
         "  </div>" + "  <div class=\"jr-signs\">" + SignCell(staff + " Signature") +
         SignCell(HtmlEscape(settings.sign2_title)) + SignCell(HtmlEscape(settings.sign3_title)) +
         "  </div>" + "  <div class=\"jr-foot\"><div>" + BarcodeSvg(payout.voucher_no) + "</div>" +
         StampSvg(settings, payout.payout_date, "PAID") + "</div>" + "</div>";
}

}  // namespace tavora::documents
