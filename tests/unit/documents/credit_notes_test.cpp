/*
 * Builds one credit note that refunds a service line and a retail line by M-Pesa without
 * restocking, then checks both of its renderings. The HTML page must hold fixed fragments, with
 * the client name, reason and author escaped. The thermal printer text must match a 42-column slip
 * byte for byte. The client name, reason and author hold angle brackets, a newline and an
 * ampersand, so escaping and line handling show in both outputs.
 */
#include "documents/credit_notes.h"

#include <gtest/gtest.h>

#include "documents/style.h"
#include "documents/text_columns.h"
#include "unit/documents/document_fixtures.h"

namespace tavora::documents {
namespace {

using testing::SampleSettings;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs of spaces used to build the centred and padded slip lines.
std::string Pad(size_t n) {
  return std::string(n, ' ');
}

TCreditNoteRecord SampleNote() {
  TCreditNoteRecord note;
  note.id = 2;
  note.credit_note_no = "CRN-2025-0002";
  note.refund_date = "2025-03-09";
  note.sale_id = 7;
  note.receipt_no = "SLN-2025-0007";
  note.client_name = "Wanjiru <K>";
  note.stylist_id = 1;
  note.stylist_name = "Otieno";
  // The lower-case method is shown as "M-Pesa" with its reference on both the page and the slip.
  note.method = "mpesa";
  note.mpesa_ref = "QRF12AB34C";
  note.amount_kes = 1550;
  note.service_amount_kes = 800;
  note.product_amount_kes = 750;
  note.commission_reversed_kes = 360;
  // An unrestocked refund reads "Not returned (damaged)" on the page and "Not returned" on the
  // slip.
  note.restock = false;
  // The newline stays as it is in the HTML but becomes a space on the slip.
  note.reason = "Allergic\nreaction";
  note.author = "Amina & Co";
  note.created_at = "2025-03-09 11:20:31";
  note.lines = {{0, "service", "Skin Fade", 1, 800, {{1, -360}}},
                {1, "product", "Argan Oil", 1, 750, {}}};
  return note;
}

TEST(CreditNoteTest, PageShowsTheRefundAndEscapesEveryText) {
  const TSalonSettings settings = SampleSettings();
  const std::string html = CreditNoteHtml(SampleNote(), settings);
  // Fragments are matched verbatim, including the runs of spaces between tags, so any change to
  // the markup's spacing breaks them. The last fragment fixes the order: barcode, closing div,
  // then a stamp dated with refund_date and worded REFUNDED.
  const std::string fragments[] = {
      "<span class=\"jr-badge\">CREDIT NOTE</span>      <div "
      "style=\"font-size:16px;font-weight:900;margin-top:6px\">CRN-2025-0002</div>      <div "
      "class=\"jr-sub\">2025-03-09 11:20:31</div>",
      "<strong>Client:</strong> Wanjiru &lt;K&gt;</div>",
      "<strong>Original Receipt:</strong> SLN-2025-0007</div>",
      "<strong>Barber:</strong> Otieno</div>",
      "<tr><td><strong>Skin Fade</strong></td><td>Salon Service</td><td class=\"jr-num\">1</td>"
      "<td class=\"jr-num\"><strong>KES 800.00</strong></td></tr><tr><td><strong>Argan Oil"
      "</strong></td><td>Retail Add-On</td>",
      "<strong>Stock:</strong> Not returned (damaged)",
      "<strong>Refunded By:</strong> M-Pesa (Ref: QRF12AB34C)",
      "<strong>Reason:</strong> Allergic\nreaction",
      "<strong>Issued By:</strong> Amina &amp; Co</div>",
      "Kenya Shillings One Thousand Five Hundred Fifty Only",
      "TOTAL REFUNDED</div>      <div style=\"font-size:22px;font-weight:900\">KES "
      "1,550.00</div>",
      BarcodeSvg("CRN-2025-0002") + "</div>" + StampSvg(settings, "2025-03-09", "REFUNDED"),
  };
  for (const std::string& f : fragments) EXPECT_TRUE(Has(html, f)) << f;
  // The raw bracketed name must not appear anywhere on the page.
  EXPECT_FALSE(Has(html, "Wanjiru <K>"));
}

TEST(CreditNoteTest, ThermalTextIsExact) {
  // Centred lines get (42 − length) / 2 leading spaces, e.g. "CREDIT NOTE" has 11 characters, so
  // 31 / 2 gives 15. Label rows pad the value to end at column 42: "Credit Note No:" (15) + 14
  // spaces + the 13-character number = 42.
  const std::string eq(42, '='), dash(42, '-');
  const std::string expected[] = {
      Pad(7) + "KINYOZI DELUXE: BARBER & SPA",
      Pad(11) + "Moi Avenue, Nairobi",
      Pad(13) + "+254 711 222 333",
      Pad(13) + "PIN: P051234567X",
      eq,
      Pad(15) + "CREDIT NOTE",
      dash,
      "Credit Note No:" + Pad(14) + "CRN-2025-0002",
      "Receipt No:" + Pad(18) + "SLN-2025-0007",
      "Date/Time:" + Pad(16) + "2025-03-09 11:20",
      "Client:" + Pad(24) + "Wanjiru <K>",
      dash,
      "1x Skin Fade [SRV]" + Pad(18) + "800.00",
      "1x Argan Oil [RTL]" + Pad(18) + "750.00",
      eq,
      "TOTAL REFUNDED:" + Pad(15) + "KES 1,550.00",
      eq,
      "Refund Mode:" + Pad(24) + "M-Pesa",
      "M-Pesa Ref:" + Pad(21) + "QRF12AB34C",
      "Stock:" + Pad(24) + "Not returned",
      "Reason: Allergic reaction",
      "Issued by: Amina & Co",
      dash,
      Pad(8) + "Asante sana \xE2\x80\x94 karibu tena!",
  };
  std::string joined;
  // Lines are joined with CRLF and there is no trailing line break.
  for (const std::string& line : expected) joined += (joined.empty() ? "" : "\r\n") + line;
  // On the slip the salon name is upper-cased, the time is cut to minutes and the client's
  // brackets are printed as typed.
  const std::string text = ThermalCreditNoteText(SampleNote(), SampleSettings());
  EXPECT_EQ(text, joined);
}

}  // namespace
}  // namespace tavora::documents
