/*
 * Checks the 42-column thermal receipt text and the helpers it is built from: label-value lines,
 * centred lines, wrapping, and money without a currency. Widths are measured in letters through
 * CharCount, not in bytes, so multibyte UTF-8 text must never be split or overcounted. The receipt
 * joins its lines with CR LF and has no break after the last line. SplitCrLf undoes that join so
 * that whole lines can be compared with an expected list.
 */
#include "documents/thermal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "documents/text_columns.h"
#include "unit/documents/document_fixtures.h"

namespace tavora::documents {
namespace {

using testing::SampleSale;
using testing::SampleSettings;

std::string Pad(size_t n) {
  return std::string(n, ' ');
}

// Splits on CR LF only and always pushes the piece after the last break. Text ending in CR LF
// would therefore yield a trailing empty line, and since the expected lists have none, this pins
// that the receipt has no final break.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
    lines.push_back(text.substr(start, pos - start));
  lines.push_back(text.substr(start));
  return lines;
}

TEST(ThermalReceiptTest, FullReceiptIsExact) {
  const std::string eq(42, '='), dash(42, '-');
  // The client name comes from the fixture because it carries multibyte letters: 7 + 13 + 22
  // letters make exactly 42 columns.
  const std::string client = SampleSale().client_name;
  const std::vector<std::string> expected = {
      Pad(7) + "KINYOZI DELUXE: BARBER & SPA",
      Pad(11) + "Moi Avenue, Nairobi",
      Pad(13) + "+254 711 222 333",
      Pad(13) + "PIN: P051234567X",
      eq,
      Pad(10) + "OFFICIAL SALON RECEIPT",
      dash,
      "Receipt No:" + Pad(18) + "SLN-2025-0007",
      "Date/Time:" + Pad(16) + "2025-03-07 14:05",
      "Client:" + Pad(13) + client,  // 22 letters in 27 bytes: kept whole
      "Barber:" + Pad(29) + "Otieno",
      dash,
      "QTY x SERVICE / ITEM" + Pad(19) + "KES",
      dash,
      "1x Skin Fade [SRV]" + Pad(18) + "800.00",
      "2x Argan Oil [RTL]" + Pad(16) + "1,500.00",
      eq,
      "TOTAL DUE:" + Pad(20) + "KES 2,300.00",
      eq,
      "Payment Mode:" + Pad(8) + "Split (M-Pesa + Cash)",
      "M-Pesa Paid:" + Pad(18) + "KES 1,300.00",
      "M-Pesa Ref:" + Pad(21) + "QK7H2B9XYZ",
      "Cash Tendered:" + Pad(16) + "KES 1,100.00",
      "CHANGE GIVEN:" + Pad(19) + "KES 100.00",
      dash,
      Pad(11) + "M-Pesa Till: 123456",
      Pad(8) + "Asante sana \xE2\x80\x94 karibu tena!",
  };
  std::string text = ThermalReceiptText(SampleSale(), SampleSettings());
  std::vector<std::string> lines = SplitCrLf(text);
  EXPECT_EQ(lines, expected);
  // CharCount counts letters, so the 27-byte client name still fits at 22 letters.
  for (const std::string& line : lines) EXPECT_LE(CharCount(line), 42u) << line;
  // The first line feed must directly follow a carriage return; a lone LF earlier in the text
  // would make the two positions differ.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // line feeds only as part of CR LF
}

TEST(ThermalReceiptTest, EachCreditNoteAddsARefundedLineAfterThePayment) {
  TSalonSaleRecord sale = SampleSale();
  // Each credit note gets its own line, and the second amount is printed with thousands separators
  // and cents.
  sale.refunds = {{"CRN-2025-0001", 750}, {"CRN-2025-0004", 1234567.5}};
  const std::vector<std::string> lines = SplitCrLf(ThermalReceiptText(sale, SampleSettings()));
  const std::string dash(42, '-');
  auto change = std::find(lines.begin(), lines.end(), "CHANGE GIVEN:" + Pad(19) + "KES 100.00");
  ASSERT_NE(change, lines.end());
  // Takes the four lines after the change line: a rule, one line per refund in the order given,
  // and a closing rule.
  const std::vector<std::string> after(change + 1, change + 5);
  EXPECT_EQ(after, (std::vector<std::string>{dash, "REFUNDED CRN-2025-0001 KES 750.00",
                                             "REFUNDED CRN-2025-0004 KES 1,234,567.50", dash}));
  // A refund too large for one line wraps at a space instead of being cut.
  sale.refunds = {{"CRN-2025-0001", 1e15}};
  const std::vector<std::string> wide = SplitCrLf(ThermalReceiptText(sale, SampleSettings()));
  // The full line of 26 + 1 + 24 = 51 letters exceeds 42, so it breaks at the space after KES and
  // the amount moves down whole.
  auto first = std::find(wide.begin(), wide.end(), "REFUNDED CRN-2025-0001 KES");
  ASSERT_NE(first, wide.end());
  EXPECT_EQ(*(first + 1), "1,000,000,000,000,000.00");
}

TEST(ThermalReceiptTest, ItemlessSaleUsesSummaryFieldsAndSkipsZeroPayments) {
  TSalonSaleRecord sale = SampleSale();
  // With no item list the receipt falls back to the single service and product fields. The service
  // prints with quantity 1, and the product keeps its quantity even at 0.
  sale.items.clear();
  sale.service_name = "Braids";
  sale.service_amount_kes = 500;
  sale.product_name = "Shea Butter";
  sale.product_qty = 0;
  sale.product_amount_kes = 3000;
  sale.payment_method = "Cash";
  // A payment of half a cent counts as no M-Pesa payment. Together with a blank till text, no
  // M-Pesa line appears anywhere.
  sale.mpesa_amount_kes = 0.005;
  sale.cash_amount_kes = 3500;
  sale.change_given_kes = 0;
  TSalonSettings settings = SampleSettings();
  // An empty staff label falls back to Stylist: 8 + 28 + 6 = 42 columns.
  settings.staff_label = "";
  settings.mpesa_info = " ";
  settings.receipt_footer = "";
  std::string text = ThermalReceiptText(sale, settings);
  EXPECT_NE(text.find("\r\n1x Braids" + Pad(27) + "500.00\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n0x Shea Butter" + Pad(20) + "3,000.00\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nStylist:" + Pad(28) + "Otieno\r\n"), std::string::npos);
  EXPECT_EQ(text.find("M-Pesa"), std::string::npos);
  EXPECT_EQ(text.find("CHANGE GIVEN"), std::string::npos);
  // Blank closing lines leave the rule last, with no line break after it.
  EXPECT_TRUE(text.ends_with("KES 3,500.00\r\n" + std::string(42, '-')));
}

// The value ends at column 42 and is held to 22 letters even when it would fit, as the 29-letter
// client name shows. A label too long to leave room is cut to 36 letters so that one space and the
// 5-letter value still fit. Label and value are trimmed first.
TEST(ThermalReceiptTest, LabelValueLineKeepsValueAtColumn42) {
  const std::string e_acute = "\xC3\xA9";
  std::string thirty_accented;
  for (int i = 0; i < 30; ++i) thirty_accented += e_acute;
  std::string twenty_two_accented;
  for (int i = 0; i < 22; ++i) twenty_two_accented += e_acute;
  struct Case {
    std::string label, value, expected;
  } cases[] = {
      {"QTY x SERVICE / ITEM", "KES", "QTY x SERVICE / ITEM" + Pad(19) + "KES"},
      {"Client:", "Abdirahman Mohamed Hassan Ali", "Client:" + Pad(13) + "Abdirahman Mohamed Has"},
      {"Client:", thirty_accented, "Client:" + Pad(13) + twenty_two_accented},
      {std::string(50, 'L'), "12345", std::string(36, 'L') + " 12345"},
      {"  Total:  ", "  9.00  ", "Total:" + Pad(32) + "9.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label + " | " + c.value);
    std::string line = LabelValueLine(c.label, c.value);
    EXPECT_EQ(line, c.expected);
    EXPECT_LE(CharCount(line), 42u);
  }
}

// Centring trims the text first and pads only on the left: Café is 4 letters, so (42 - 4) / 2 = 19
// spaces. Text over 42 letters is cut at 42 whole letters, 84 bytes here, and text of exactly 42
// is left as it is.
TEST(ThermalReceiptTest, CenterLineCountsLettersNotBytes) {
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "\xC3\xA9";
  EXPECT_EQ(CenterLine(fifty), fifty.substr(0, 84));  // 42 whole letters
  EXPECT_EQ(CenterLine("  Caf\xC3\xA9  "), Pad(19) + "Caf\xC3\xA9");
  EXPECT_EQ(CenterLine(std::string(42, 'x')), std::string(42, 'x'));
}

// A line breaks at the last space within 42 columns unless that space is left of column 13, and
// the break space itself is dropped. Centred lines pad each piece on its own: 20 letters get (42 -
// 20) / 2 = 11 spaces, and the 39-letter rest gets 1. Text made only of spaces yields no lines.
TEST(ThermalReceiptTest, WrapBreaksAtLastSpaceNotLeftOfColumn13) {
  // 60 letters with spaces after columns 20 and 45: the break is after column 20.
  std::string spaced =
      std::string(20, 'a') + " " + std::string(24, 'b') + " " + std::string(14, 'c');
  // A space only at column 10 is too far left: the text breaks hard at 42.
  std::string early_space = std::string(9, 'a') + " " + std::string(50, 'b');
  struct Case {
    std::string text;
    bool centred;
    std::vector<std::string> expected;
  } cases[] = {
      {spaced, false, {std::string(20, 'a'), std::string(24, 'b') + " " + std::string(14, 'c')}},
      {spaced,
       true,
       {Pad(11) + std::string(20, 'a'),
        Pad(1) + std::string(24, 'b') + " " + std::string(14, 'c')}},
      {std::string(60, 'z'), false, {std::string(42, 'z'), std::string(18, 'z')}},
      {early_space,
       false,
       {std::string(9, 'a') + " " + std::string(32, 'b'), std::string(18, 'b')}},
      {"   ", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> lines;
    AddWrappedLines(lines, c.text, c.centred);
    EXPECT_EQ(lines, c.expected);
  }
}

TEST(ThermalReceiptTest, WrapNeverSplitsALetter) {
  std::string text;
  for (int i = 0; i < 45; ++i) text += "\xC3\xB1";  // 45 letters, 90 bytes, no space
  std::vector<std::string> lines;
  AddWrappedLines(lines, text, false);
  ASSERT_EQ(lines.size(), 2u);
  // The hard break falls after 42 letters (84 bytes), never in the middle of a two-byte letter,
  // and the 3 letters left over start the second line.
  EXPECT_EQ(lines[0].size(), 84u);
  EXPECT_EQ(lines[1], "\xC3\xB1\xC3\xB1\xC3\xB1");
}

// PlainMoney uses thousands separators and two decimals, keeps a leading minus and adds no KES
// prefix.
TEST(ThermalReceiptTest, PlainMoneyHasNoCurrencyAndKeepsMinus) {
  EXPECT_EQ(PlainMoney(1500), "1,500.00");
  EXPECT_EQ(PlainMoney(-20), "-20.00");
  EXPECT_EQ(PlainMoney(0), "0.00");
}

}  // namespace
}  // namespace tavora::documents
