/*
 * Checks the HTML commission payout voucher: header, statement table, amount in words, signature
 * row and the footer with barcode and stamp. Fragments are compared byte for byte, including the
 * spaces between tags, so any change to the generated layout shows up here. The expected footer is
 * rebuilt from BarcodeSvg and StampSvg, using the voucher number and the payout date, which ties
 * the voucher to those helpers' exact output.
 */
#include "documents/voucher.h"

#include <gtest/gtest.h>

#include "documents/style.h"
#include "unit/documents/document_fixtures.h"

namespace tavora::documents {
namespace {

using testing::SamplePayout;
using testing::SampleSettings;

bool Has(const std::string& html, const std::string& part) {
  return html.find(part) != std::string::npos;
}

TEST(PayoutVoucherTest, StatementWordsSignaturesAndStamp) {
  TSalonSettings settings = SampleSettings();
  // A custom staff label replaces the role in the paid line and in the first signature, while the
  // acknowledgement sentence keeps the word Stylist.
  settings.staff_label = "Therapist";
  TCommissionPayoutRecord payout = SamplePayout();
  std::string html = PayoutVoucherHtml(payout, settings);
  const std::string fragments[] = {
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"56\" height=\"56\"",
      "<h2 class=\"jr-title\">Kinyozi Deluxe: Barber &amp; Spa</h2>      <div class=\"jr-sub\">"
      "Moi Avenue, Nairobi &bull; +254 711 222 333</div>    </div></div>",
      "<span class=\"jr-badge\">COMMISSION PAYOUT VOUCHER</span>      <div "
      "style=\"font-size:16px;font-weight:900;margin-top:6px\">COM-2025-0003</div>      <div "
      "class=\"jr-sub\">2025-03-08 09:15:00</div>",
      "<strong>Therapist Paid:</strong> <span style=\"font-size:15px;font-weight:900\">Otieno"
      "</span></div>    <div class=\"jr-kv\"><strong>Payout Date:</strong> 2025-03-08</div>    "
      "<div class=\"jr-kv\"><strong>Payment Method:</strong> Cash</div>    <div "
      "class=\"jr-kv\"><strong>Payment Reference:</strong> Cash Drawer Settlement</div>  </div>",
      "<tbody>      <tr><td>Cumulative Commission Earned to Date</td><td class=\"jr-num\">KES "
      "1,200.00</td></tr>      <tr><td>Previously Paid Commission Vouchers</td><td "
      "class=\"jr-num\">KES 500.00</td></tr>      <tr><td><strong>Commission Paid on This "
      "Voucher</strong></td><td class=\"jr-num\"><strong>KES 700.00</strong></td></tr>      "
      "<tr><td><strong>Remaining Commission Balance Due After Payout</strong></td><td "
      "class=\"jr-num\"><strong>KES 0.00</strong></td></tr>    </tbody>",
      "AMOUNT PAID IN WORDS</div>      <div style=\"font-weight:800\">Kenya Shillings Seven "
      "Hundred Only</div>      <div class=\"jr-sub\">Stylist commission payout acknowledged as "
      "received in full for stated period.</div>    </div>",
      "  <div class=\"jr-signs\">    <div><div class=\"jr-sign-line\">Therapist Signature</div>"
      "</div>    <div><div class=\"jr-sign-line\">Front Desk Cashier</div></div>    <div><div "
      "class=\"jr-sign-line\">Barbershop Manager</div></div>  </div>",
      "  <div class=\"jr-foot\"><div>" + BarcodeSvg("COM-2025-0003") + "</div>" +
          StampSvg(settings, "2025-03-08", "PAID") + "</div></div>",
  };
  for (const std::string& f : fragments) EXPECT_TRUE(Has(html, f)) << f;
  // Neither the tax PIN nor the text Master Barber may appear anywhere on the voucher.
  EXPECT_FALSE(Has(html, "Master Barber"));
  EXPECT_FALSE(Has(html, "PIN: P051234567X"));
}

TEST(PayoutVoucherTest, TipsAndEachCreditNotesReversalsGetALine) {
  TCommissionPayoutRecord payout = SamplePayout();
  // The sample payout has no tips, so no Tips line is written.
  EXPECT_FALSE(Has(PayoutVoucherHtml(payout, SampleSettings()), "Tips:"));
  payout.amount_kes = 0;
  payout.tips_kes = 250.5;
  payout.balance_after_kes = -320;
  // Reversals are grouped by credit note in order of first appearance. CRN-2025-0001 sums -200 and
  // -0.5 to -200.50, and CRN-2025-0002 stays at -120.00. The Tips line shows the 250.50 held in
  // both tips_kes and the tip entry.
  payout.settled = {{1, 1, "2025-03-07", "reversal", -200, 7, "CRN-2025-0001", 3, ""},
                    {2, 1, "2025-03-07", "tip", 250.5, 8, "SLN-2025-0008", 3, ""},
                    {3, 1, "2025-03-08", "reversal", -120, 7, "CRN-2025-0002", 3, ""},
                    {4, 1, "2025-03-08", "reversal", -0.5, 9, "CRN-2025-0001", 3, ""}};
  const std::string html = PayoutVoucherHtml(payout, SampleSettings());
  EXPECT_TRUE(Has(html,
                  "<div>Tips: KES 250.50</div><div>Refund reversals (CRN-2025-0001): "
                  "-KES 200.50</div><div>Refund reversals (CRN-2025-0002): -KES "
                  "120.00</div>"))
      << html;
  EXPECT_TRUE(Has(html, "<strong>KES 0.00</strong></td></tr>"));  // no commission paid
  // A negative amount puts the minus before the currency.
  EXPECT_TRUE(Has(html, "<strong>-KES 320.00</strong>"));         // the balance after
  // What the stylist is handed: the tips alone.
  EXPECT_TRUE(Has(html, "Kenya Shillings Two Hundred Fifty and 50/100 Only"));
  EXPECT_TRUE(Has(html, "<div style=\"font-size:22px;font-weight:900\">KES 250.50</div>"));
}

TEST(PayoutVoucherTest, ReferenceAndNotesAreEscaped) {
  TCommissionPayoutRecord payout = SamplePayout();
  // Every record field is escaped where it lands: the reference, the notes and the stylist name.
  payout.payment_method = "M-Pesa";
  payout.payment_ref = "QX1<b>";
  payout.notes = "Paid <script>x</script>";
  payout.stylist_name = "\"Ace\" & <Co>";
  std::string html = PayoutVoucherHtml(payout, SampleSettings());
  EXPECT_TRUE(Has(html, "<strong>Payment Reference:</strong> QX1&lt;b&gt;</div>"));
  EXPECT_TRUE(Has(html, "<div class=\"jr-sub\">Paid &lt;script&gt;x&lt;/script&gt;</div>"));
  EXPECT_TRUE(Has(html, "&quot;Ace&quot; &amp; &lt;Co&gt;</span>"));
  EXPECT_FALSE(Has(html, "<script>"));
}

}  // namespace
}  // namespace tavora::documents
