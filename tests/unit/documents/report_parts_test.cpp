/*
 * Checks three report parts: the change against the previous period, the takings lines, and the
 * discounts and price changes table. The change has one decimal and always a sign, or a fixed
 * phrase when the previous figure is zero. Takings lines add a previous-period line only when a
 * figure is passed. Price changes are escaped, and an empty list gives a placeholder sentence.
 */
#include "documents/report_parts.h"

#include <gtest/gtest.h>

namespace tavora::documents {
namespace {

bool Has(const std::string& html, const std::string& part) {
  return html.find(part) != std::string::npos;
}

TEST(ReportPartsTest, ChangeAgainstThePreviousPeriodHasOneDecimalAndAlwaysASign) {
  // E.g. 1125 against 1000 gives +12.5%. 100 against −200 is a rise of 300 on a base of size 200,
  // so +150.0%. 2,000,000 against 0.01 is printed in full with no exponent or grouping.
  struct Case {
    double current;
    double previous;
    const char* text;
  } cases[] = {
      {1125, 1000, "(+12.5%)"},
      {970, 1000, "(-3.0%)"},
      {1000, 1000, "(+0.0%)"},
      {99999.99, 100000, "(+0.0%)"},  // -0.00001% rounds to no change, not "-0.0%"
      {1000.5, 1000, "(+0.1%)"},       // 0.05% rounds up
      {0, 1000, "(-100.0%)"},
      {100, -200, "(+150.0%)"},  // refunds outweighed the sales before: a rise is still "+"
      {2000000, 0.01, "(+19999999900.0%)"},
      {500, 0, "(no takings to compare)"},
      {0, 0, "(no takings to compare)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " against " + std::to_string(c.previous));
    EXPECT_EQ(ChangeAgainst(c.current, c.previous), c.text);
  }
}

TEST(ReportPartsTest, TakingsLinesShowThePreviousPeriodOnlyWhenGiven) {
  TPeriodTakings t;
  t.gross_kes = 12500;
  t.refunds_kes = 500;
  t.net_kes = 12000;
  const std::string lines = TakingsLines(t, std::nullopt);
  EXPECT_TRUE(Has(lines, "<strong>Gross Sales:</strong> KES 12,500.00"));
  EXPECT_TRUE(Has(lines, "<strong>Refunds (Credit Notes):</strong> KES 500.00"));
  EXPECT_TRUE(Has(lines, "<strong>Net Takings:</strong> <strong>KES 12,000.00</strong>"));
  EXPECT_FALSE(Has(lines, "Previous period"));
  // 12,000 net against 10,000 before is +20.0%.
  EXPECT_TRUE(Has(TakingsLines(t, 10000.0),
                  "<strong>Previous period:</strong> KES 10,000.00 (+20.0%)</div>"));
  // A negative net puts the minus before the currency, giving -KES 300.00. A previous figure of
  // zero still gets its line, with the no-takings phrase.
  t.net_kes = -300;
  EXPECT_TRUE(Has(TakingsLines(t, 0.0), "<strong>Net Takings:</strong> <strong>-KES 300.00"
                                        "</strong>    <br><strong>Previous period:</strong> "
                                        "KES 0.00 (no takings to compare)</div>"));
}

TEST(ReportPartsTest, PriceChangesListWhoWhenWhatAndWhyEscaped) {
  // The second change has −1 where the first has 0 and an empty item name, and the table labels it
  // "Bill discount".
  const std::vector<TPriceChangeRecord> changes = {
      {1, 4, "SLN-2027-0004", "2027-03-01", "2027-03-01 10:15:00", "Joy <Manager>", 0,
       "Skin Fade & Beard", 900, 800, "Regular \"VIP\" client"},
      {2, 4, "SLN-2027-0004", "2027-03-01", "2027-03-01 10:15:00", "Joy", -1, "", 1700, 1500,
       "Birthday"},
  };
  const std::string html = PriceChangesSection(changes);
  EXPECT_TRUE(Has(html, "Discounts and price changes</h3>"));
  // A row shows the receipt number over the change time, who made it, the item, the old price, the
  // new price in bold and the reason. All text is escaped, double quotes included.
  EXPECT_TRUE(Has(html,
                  "<tr><td><strong>SLN-2027-0004</strong><br><span style=\"font-size:11px;"
                  "color:#64748b\">2027-03-01 10:15:00</span></td><td>Joy &lt;Manager&gt;</td>"
                  "<td>Skin Fade &amp; Beard</td><td class=\"jr-num\">KES 900.00</td><td "
                  "class=\"jr-num\"><strong>KES 800.00</strong></td><td>Regular &quot;VIP&quot; "
                  "client</td></tr>"));
  EXPECT_TRUE(Has(html, "<td>Joy</td><td>Bill discount</td><td class=\"jr-num\">KES 1,700.00"));
  EXPECT_TRUE(Has(PriceChangesSection({}), "No discounts or price changes in this period."));
}

}  // namespace
}  // namespace tavora::documents
