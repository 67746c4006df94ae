/*
 * Checks the document styling helpers: HTML escaping, the brand colour with its fallback, the
 * shared stylesheet, the emblem, the circular stamp and the barcode. Each test starts from
 * SampleSettings, changes one field, and then compares exact markup fragments or counts, so the
 * asserted strings pin the output byte for byte. Count and ArcAngles read the generated markup
 * back. The first counts how often a colour or escaped string occurs, and the second pulls out the
 * rotation angles of the stamp's arc letters so that their spacing can be checked with numbers.
 */
#include "documents/style.h"

#include <gtest/gtest.h>

#include <regex>

#include "unit/documents/document_fixtures.h"

namespace tavora::documents {
namespace {

using testing::SampleSettings;

// Counts overlapping matches as well, because each search restarts one byte after the last match
// rather than after its end.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

// The rotation angles of the stamp's arc letters, in document order, for one arc (its y).
std::vector<std::string> ArcAngles(const std::string& svg, const std::string& y) {
  // Matches only letters centred at x 75 and rotated about 75 75, the stamp centre. The y value
  // picks the arc: 26.2 for the top and 130.8 for the bottom. The capture group holds the angle
  // text exactly as printed.
  std::regex letter("<text x=\"75\" y=\"" + y + "\" text-anchor=\"middle\" transform=\"rotate\\(" +
                    "([-0-9.]+) 75 75\\)\">");
  std::vector<std::string> angles;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), letter); it != std::sregex_iterator();
       ++it)
    angles.push_back((*it)[1]);
  return angles;
}

// Ampersand, angle brackets and double quotes are escaped and an apostrophe is kept. Text that is
// already escaped is escaped again, and empty input stays empty.
TEST(DocumentStyleTest, HtmlEscape) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Tom & Jerry's <b>\"cut\"</b>", "Tom &amp; Jerry's &lt;b&gt;&quot;cut&quot;&lt;/b&gt;"},
      {"&lt;", "&amp;lt;"},
      {"O'Neil", "O'Neil"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlEscape(c.in), c.out) << c.in;
}

TEST(DocumentStyleTest, BlankBrandColourFallsBackEverywhere) {
  TSalonSettings s = SampleSettings();
  // Whitespace alone counts as no colour, so every output built from BrandColor falls back to the
  // same default.
  s.brand_color = "  \t";
  EXPECT_EQ(BrandColor(s), "#db2777");
  std::string css = DocumentCss(BrandColor(s));
  EXPECT_TRUE(css.starts_with("<style>.jr-paper{background:#ffffff;"));
  EXPECT_TRUE(
      css.ends_with(".jr-sign-line{border-top:1px solid #64748b;padding-top:6px;"
                    "margin-top:28px;font-weight:700}</style>"));
  // The counts pin how many places take the brand colour: three rules in the stylesheet and six
  // parts of the stamp.
  EXPECT_EQ(Count(css, "#db2777"), 3u);
  EXPECT_NE(css.find(".jr-table-wrap{width:100%;overflow-x:auto;margin-bottom:16px}"),
            std::string::npos);
  EXPECT_NE(EmblemHtml(s, 56).find("<stop offset=\"0%\" stop-color=\"#db2777\"/>"),
            std::string::npos);
  EXPECT_EQ(Count(StampSvg(s, "2025-03-07", "PAID"), "#db2777"), 6u);
}

TEST(DocumentStyleTest, ColourIsEscapedNotTrusted) {
  // DocumentCss escapes the colour it is given. All three places where it lands carry the escaped
  // form, and no raw tag remains.
  std::string css = DocumentCss("red\"><script>");
  EXPECT_EQ(css.find("<script>"), std::string::npos);
  EXPECT_EQ(Count(css, "red&quot;&gt;&lt;script&gt;"), 3u);
}

TEST(DocumentStyleTest, EmblemIsLogoOrDrawnCrest) {
  TSalonSettings s = SampleSettings();
  // A logo made only of spaces counts as absent, so the emblem is drawn as an SVG crest at the
  // requested size over a fixed 72-unit view box.
  s.logo_data_uri = "   ";
  std::string crest = EmblemHtml(s, 58);
  EXPECT_TRUE(
      crest.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"58\" "
                        "height=\"58\" viewBox=\"0 0 72 72\" style=\"display:block\">"));
  EXPECT_NE(crest.find("fill=\"url(#salonCrest)\""), std::string::npos);
  // A quote inside the data URI is escaped, so it cannot end the src attribute early.
  s.logo_data_uri = "data:image/png;base64,AAA=\"onload=\"x";
  EXPECT_EQ(EmblemHtml(s, 56),
            "<img src=\"data:image/png;base64,AAA=&quot;onload=&quot;x\" alt=\"Salon Emblem\" "
            "style=\"width:56px;height:56px;object-fit:contain;border-radius:10px;"
            "display:block\">");
}

TEST(DocumentStyleTest, StampArcsAndWord) {
  TSalonSettings s = SampleSettings();
  struct Case {
    std::string name;
    std::vector<std::string> top;  // empty: check only the count below
    size_t top_count;
  } cases[] = {
      {"k", {"0.00"}, 1},
      {"", {}, 0},
      {"a b", {"-7.20", "7.20"}, 2},  // the space keeps its angle but draws nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.salon_name = c.name;
    // The top arc draws one letter per character except spaces. With three characters the step is
    // 7.2 degrees, so the letters sit at -7.20 and +7.20 with the space at 0, and a single letter
    // sits at 0.
    std::vector<std::string> top = ArcAngles(StampSvg(s, "2025-03-07", "paid"), "26.2");
    EXPECT_EQ(top.size(), c.top_count);
    EXPECT_EQ(top, c.top);
  }

  s.salon_name = std::string(40, 'n');  // cut to 34: step 196/33, outermost at +-98
  // The date is trimmed and only its first word is kept, so "extra" never appears. The word is
  // trimmed and upper-cased.
  std::string svg = StampSvg(s, " 2025-03-07 extra", "  verified ");
  std::vector<std::string> top = ArcAngles(svg, "26.2");
  ASSERT_EQ(top.size(), 34u);
  EXPECT_EQ(top.front(), "-98.00");
  // Traced: 34 letters spread over 196 degrees give a step of 196/33, about 5.94, so the second
  // letter sits at -98 + 5.94 = -92.06.
  EXPECT_EQ(top[1], "-92.06");
  EXPECT_EQ(top.back(), "98.00");
  EXPECT_NE(svg.find("font-weight=\"900\">VERIFIED</text></svg>"), std::string::npos);

  // "SALON & SPA * 2025-03-07": 24 characters at 5.4 degrees, four spaces draw nothing.
  std::vector<std::string> bottom = ArcAngles(svg, "130.8");
  ASSERT_EQ(bottom.size(), 20u);
  // The bottom arc runs the other way. 23 steps of 5.4 degrees span 124.2, so it starts at +62.10
  // and ends at -62.10.
  EXPECT_EQ(bottom.front(), "62.10");
  EXPECT_EQ(bottom.back(), "-62.10");
  // The ampersand has index 6, so it sits at 62.1 - 6 x 5.4 = 29.70 and is escaped. The separator
  // at index 12 lands at 62.1 - 12 x 5.4 = -2.70 and is written as a numeric character reference.
  EXPECT_NE(svg.find("rotate(29.70 75 75)\">&amp;</text>"), std::string::npos);
  EXPECT_NE(svg.find("rotate(-2.70 75 75)\">&#8226;</text>"), std::string::npos);
  EXPECT_EQ(svg.find("extra"), std::string::npos);
}

TEST(DocumentStyleTest, StampKeepsAccentedLettersWhole) {
  TSalonSettings s = SampleSettings();
  s.salon_name = "Caf\xC3\xA9 <Zo\xC3\xAB>";
  // An empty word falls back to PAID.
  std::string svg = StampSvg(s, "2025-03-07", "");
  EXPECT_EQ(ArcAngles(svg, "26.2").size(), 9u);  // 10 letters, one of them a space
  // Each two-byte letter stays whole in one text element, and the angle bracket is escaped before
  // it is drawn.
  EXPECT_NE(svg.find(">\xC3\xA9</text>"), std::string::npos);
  EXPECT_NE(svg.find(">&lt;</text>"), std::string::npos);
  EXPECT_NE(svg.find("font-weight=\"900\">PAID</text>"), std::string::npos);
}

TEST(DocumentStyleTest, BarcodeEdgeCases) {
  const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
  // With no text the image is 16 units wide and only the caption is drawn. One letter adds two
  // bars starting at x 8 and widens the image to 25. The caption x is half the width rounded down,
  // 8 and 12.
  EXPECT_EQ(BarcodeSvg(""),
            head +
                "width=\"16\" height=\"44\" viewBox=\"0 0 16 44\" style=\"display:block\">"
                "<text x=\"8\" y=\"41\" text-anchor=\"middle\" font-family=\"monospace\" "
                "font-size=\"8.5\" fill=\"#334155\"></text></svg>");
  EXPECT_EQ(BarcodeSvg("A"),
            head +
                "width=\"25\" height=\"44\" viewBox=\"0 0 25 44\" style=\"display:block\">"
                "<rect x=\"8\" y=\"4\" width=\"3\" height=\"28\" fill=\"#0f172a\"/>"
                "<rect x=\"13\" y=\"4\" width=\"1\" height=\"28\" fill=\"#0f172a\"/>"
                "<text x=\"12\" y=\"41\" text-anchor=\"middle\" font-family=\"monospace\" "
                "font-size=\"8.5\" fill=\"#334155\">A</text></svg>");
  // The caption is escaped like any other text.
  EXPECT_NE(BarcodeSvg("<&>").find(">&lt;&amp;&gt;</text>"), std::string::npos);
}

}  // namespace
}  // namespace tavora::documents
