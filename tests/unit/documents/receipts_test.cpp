/*
 * Checks the receipt page rendered for a sale. The page opens with the stylesheet and paper
 * wrapper, then comes a header of escaped salon details, the client and staff lines, one table row
 * per item, and the split-payment block. After those come any refund lines, the total in words and
 * figures, and a footer with barcode, salon footer text and a PAID stamp. Other cases cover
 * credit-note lines, a sale without item rows, a blank staff label and escaping of database text.
 */
#include "documents/receipts.h"

#include <gtest/gtest.h>

#include "documents/style.h"
#include "unit/documents/document_fixtures.h"

namespace tavora::documents {
namespace {

using testing::SampleSale;
using testing::SampleSettings;

bool Has(const std::string& html, const std::string& part) {
  return html.find(part) != std::string::npos;
}

TEST(ReceiptHtmlTest, HeaderGridItemsTotalsAndFooter) {
  TSalonSettings settings = SampleSettings();
  TSalonSaleRecord sale = SampleSale();
  std::string html = ReceiptHtml(sale, settings);
  // Fragments are compared verbatim, spacing included. The fixture's client name is inserted
  // unchanged because it holds nothing that needs escaping.
  const std::string fragments[] = {
      DocumentCss("#be123c") +
          "<div class=\"jr-paper\">  <div class=\"jr-hdr\">    <div "
          "class=\"jr-brand\"><svg ",
      "</svg><div>      <h2 class=\"jr-title\">Kinyozi Deluxe: Barber &amp; Spa</h2>      <div "
      "class=\"jr-sub\">Fades, Braids &amp; Spa</div>      <div class=\"jr-sub\">Moi Avenue, "
      "Nairobi &bull; +254 711 222 333</div>      <div class=\"jr-sub\">PIN: P051234567X</div>"
      "    </div></div>    <div class=\"jr-docbox\">      <span class=\"jr-badge\">OFFICIAL "
      "SALON RECEIPT</span>      <div style=\"font-size:16px;font-weight:900;margin-top:6px\">"
      "SLN-2025-0007</div>      <div class=\"jr-sub\">2025-03-07 14:05:09</div>    </div>  "
      "</div>",
      "<div class=\"jr-kv\"><strong>Client:</strong> " + sale.client_name +
          " (+254722000111)</div>    <div class=\"jr-kv\"><strong>Barber:</strong> Otieno</div>",
      "<tbody><tr><td><strong>Skin Fade</strong><br><span style=\"color:#64748b;font-size:11px\">"
      "Barbering</span></td><td>Salon Service</td><td class=\"jr-num\">1</td><td "
      "class=\"jr-num\">KES 800.00</td><td class=\"jr-num\"><strong>KES 800.00</strong></td></tr>"
      "<tr><td><strong>Argan Oil</strong><br><span style=\"color:#64748b;font-size:11px\">Oils "
      "&amp; Serums</span></td><td>Retail Add-On</td><td class=\"jr-num\">2</td><td "
      "class=\"jr-num\">KES 750.00</td><td class=\"jr-num\"><strong>KES 1,500.00</strong></td>"
      "</tr></tbody>",
      "<strong>M-Pesa Paid:</strong> KES 1,300.00 (Ref: QK7H2B9XYZ)      <br><strong>Cash "
      "Tendered:</strong> KES 1,100.00      <br><strong>Card Paid:</strong> KES 0.00      "
      "<br><strong>Change Returned:</strong> <strong>KES 100.00</strong></div>",
      "<div style=\"font-weight:800\">Kenya Shillings Two Thousand Three Hundred Only</div>",
      "color:#be123c\">TOTAL PAID</div>      <div style=\"font-size:22px;font-weight:900\">KES "
      "2,300.00</div></div>  </div>  <div class=\"jr-foot\"><div>" +
          BarcodeSvg("SLN-2025-0007") +
          "    <div class=\"jr-sub\" style=\"margin-top:6px\">Asante sana \xE2\x80\x94 karibu "
          "tena!</div></div>" +
          StampSvg(settings, "2025-03-07", "PAID") + "</div></div>",
  };
  for (const std::string& f : fragments) EXPECT_TRUE(Has(html, f)) << f;
  // The stamp's SVG must be the last thing on the page, closing the footer and paper divs.
  EXPECT_TRUE(html.ends_with("</svg></div></div>"));
}

TEST(ReceiptHtmlTest, EachCreditNoteAddsARefundedLineAboveTheTotals) {
  TSalonSaleRecord sale = SampleSale();
  // With no refunds the word REFUNDED must not appear at all.
  EXPECT_FALSE(Has(ReceiptHtml(sale, SampleSettings()), "REFUNDED"));
  // Each pair is a credit note number and its amount.
  sale.refunds = {{"CRN-2025-0001", 750}, {"CRN-2025-0002", 1550}};
  const std::string html = ReceiptHtml(sale, SampleSettings());
  const size_t first = html.find("<div>REFUNDED CRN-2025-0001 KES 750.00</div>");
  const size_t second = html.find("<div>REFUNDED CRN-2025-0002 KES 1,550.00</div>");
  ASSERT_NE(first, std::string::npos) << html;
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  // Refund lines keep the given order and sit between the payment block and the TOTAL PAID figure.
  EXPECT_LT(html.find("Change Returned:"), first);
  EXPECT_LT(second, html.find("TOTAL PAID"));
}

TEST(ReceiptHtmlTest, ItemlessSaleFallsBackToSummaryRows) {
  TSalonSaleRecord sale = SampleSale();
  // With no item rows the table is built from the summary fields. It has a service row from the
  // service name and amount with quantity 1, and a retail row from the product fields whose zero
  // quantity is still printed.
  sale.items.clear();
  sale.product_qty = 0;
  sale.product_amount_kes = 3000;
  // A sub-cent M-Pesa amount is expected to print as KES 0.00.
  sale.mpesa_amount_kes = 0.005;
  sale.change_given_kes = 0;
  TSalonSettings settings = SampleSettings();
  // A staff label of only spaces falls back to the "Stylist / Barber" heading.
  settings.staff_label = "  ";
  std::string html = ReceiptHtml(sale, settings);
  EXPECT_TRUE(Has(html,
                  "<tbody><tr><td><strong>Skin Fade</strong></td><td>Salon Service</td>"
                  "<td class=\"jr-num\">1</td><td class=\"jr-num\">KES 800.00</td><td "
                  "class=\"jr-num\"><strong>KES 800.00</strong></td></tr><tr><td><strong>"
                  "Argan Oil</strong></td><td>Retail Add-On</td><td class=\"jr-num\">0</td>"
                  "<td class=\"jr-num\">KES 3,000.00</td><td class=\"jr-num\"><strong>KES "
                  "3,000.00</strong></td></tr></tbody>"));
  EXPECT_TRUE(Has(html, "<strong>M-Pesa Paid:</strong> KES 0.00      <br>"));
  EXPECT_TRUE(Has(html, "<strong>Change Returned:</strong> <strong>KES 0.00</strong>"));
  EXPECT_TRUE(Has(html, "<strong>Stylist / Barber:</strong> Otieno"));

  // With both amounts zero neither summary row is made and the table body is empty.
  sale.service_amount_kes = 0;
  sale.product_amount_kes = 0;
  EXPECT_TRUE(Has(ReceiptHtml(sale, settings), "<tbody></tbody>"));
}

TEST(ReceiptHtmlTest, DatabaseTextIsShownAsText) {
  TSalonSaleRecord sale = SampleSale();
  // Markup is placed in the client line, the item table and the payment reference, and none of it
  // may reach the page raw.
  sale.client_name = "<script>alert(1)</script>";
  sale.items[0].name = "<img src=x onerror=alert(2)>";
  sale.mpesa_ref = "\"><b>";
  std::string html = ReceiptHtml(sale, SampleSettings());
  EXPECT_FALSE(Has(html, "<script>"));
  EXPECT_FALSE(Has(html, "<img src=x"));
  EXPECT_FALSE(Has(html, "\"><b>"));
  // Brackets are turned into entities, not removed.
  EXPECT_TRUE(Has(html, "&lt;script&gt;alert(1)&lt;/script&gt;"));
}

}  // namespace
}  // namespace tavora::documents
