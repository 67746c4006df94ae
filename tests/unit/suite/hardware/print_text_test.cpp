/*
 * Tests the text sent to receipt printers: the fixed test page and its default title, stripping
 * control bytes, trimming content and titles, CR LF line breaks, and choosing between given
 * content and the test page. The cash drawer's kick bytes are pinned here as well.
 */
#include "suite/hardware/print_text.h"

#include <gtest/gtest.h>

#include "suite/hardware/cash_drawer.h"

namespace tavora {
namespace {

using namespace std::string_literals;

// The business name is printed in capitals on the page; the other fields appear as given.
TTestPageFields PageFields() {
  return {"Tavora Salon",        "Front desk test", "TVM-0123456789AB",
          "2026-03-01 09:05:07", "front",           "https://vendor.test"};
}

// Every line ends in CR LF and each rule is 40 characters wide.
TEST(TestPageTest, HasItsThirteenLinesExactly) {
  EXPECT_EQ(BuildTestPage(PageFields()),
            "========================================\r\n"
            "  TAVORA SALON\r\n"
            "  Front desk test\r\n"
            "========================================\r\n"
            "Workstation : TVM-0123456789AB\r\n"
            "Timestamp   : 2026-03-01 09:05:07\r\n"
            "Printer     : front\r\n"
            "----------------------------------------\r\n"
            "Hardware printer communication verified!\r\n"
            "Powered by TavoraLabs\r\n"
            "https://vendor.test\r\n"
            "========================================\r\n");
}

TEST(TestPageTest, NamesTheSystemDefaultWhenNoPrinterIsGiven) {
  TTestPageFields fields = PageFields();
  fields.printer_name = "";
  EXPECT_NE(BuildTestPage(fields).find("\r\nPrinter     : System Default\r\n"), std::string::npos);
}

TEST(TestPageTest, DefaultTitleUsesAnEmDash) {
  EXPECT_EQ(DefaultPrintTitle("Tavora Salon"), "Tavora Salon \xE2\x80\x94 Hardware Printer Test");
}

// Below 0x20 only tab, LF and CR survive, and DEL goes too; bytes at or above 0x80 are never
// removed, so UTF-8 passes, and so does the lone 0xFA left in the drawer case.
TEST(PrintTextTest, RemovesPrinterControlsButKeepsLayoutAndUtf8) {
  struct {
    const char* name;
    std::string input;
    std::string kept;
  } cases[] = {
      {"tab, LF and CR stay", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"paper cut and drawer kick go", "x\x1DV\x00y\x1Bp\x00\x19\xFA"s, "xVyp\xFA"},
      {"every other low byte and DEL go", std::string("\x01\x07\x0B\x0C\x1A\x1F\x7F", 7) + "z",
       "z"},
      {"accented UTF-8 stays", "Wanjir\xC5\xA9 caf\xC3\xA9", "Wanjir\xC5\xA9 caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RemovePrinterControls(c.input), c.kept);
  }
}

TEST(PrintTextTest, ContentIsTrimmedOnlyAtItsEndAndTitleAtBothEnds) {
  // Leading spaces of content are layout and stay, while trailing spaces, tabs and line breaks go;
  // controls are stripped first, so an ESC before '@' leaves just "@". Titles are trimmed at both
  // ends after stripping.
  EXPECT_EQ(CleanPrintContent("      SALON\r\nline  \r\n \t\n"), "      SALON\r\nline");
  EXPECT_EQ(CleanPrintContent("\x1B@  centred\x07  "), "@  centred");
  EXPECT_EQ(CleanPrintTitle("  \x1BTitle\x1D  "), "Title");
}

// Content counts as blank only when nothing but whitespace remains.
TEST(PrintTextTest, BlanknessIsJudgedAfterAFullTrim) {
  EXPECT_TRUE(IsBlankContent(""));
  EXPECT_TRUE(IsBlankContent("   \r\n\t "));
  EXPECT_FALSE(IsBlankContent("  x  "));
}

// Each LF, CR LF or lone CR becomes one CR LF, a leading UTF-8 byte-order mark is dropped, and one
// CR LF is appended, so empty content gives just CR LF.
TEST(PrintTextTest, PrintFileHasCrLfLineBreaksAndOneFinalCrLf) {
  struct {
    const char* name;
    std::string content;
    std::string bytes;
  } cases[] = {
      {"LF", "a\nb", "a\r\nb\r\n"},
      {"CR LF kept single", "a\r\nb", "a\r\nb\r\n"},
      {"lone CR", "a\rb", "a\r\nb\r\n"},
      {"blank lines kept", "a\n\nb", "a\r\n\r\nb\r\n"},
      {"byte-order mark dropped", "\xEF\xBB\xBFhi", "hi\r\n"},
      {"empty", "", "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PrintFileBytes(c.content), c.bytes);
  }
}

TEST(PrintTextTest, ComposedFileIsTheContentOrTheTestPageWithTheCleanTitle) {
  TTestPageFields page = PageFields();
  // Controls are removed, the end is trimmed and breaks become CR LF: the drawer bytes leave "p",
  // and the two trailing newlines collapse into the single final CR LF.
  EXPECT_EQ(ComposePrintFile("  Receipt\n\x1Bp\x00 total  \n\n"s, page),
            "  Receipt\r\np total\r\n");

  page.title = "  My\x07 title  ";
  // Blank content falls back to the test page with the cleaned title, and the page then gains its
  // own final CR LF after the last rule.
  std::string test_page = ComposePrintFile(" \r\n\t ", page);
  EXPECT_TRUE(test_page.starts_with(
      "========================================\r\n  TAVORA SALON\r\n  My title\r\n"));
  EXPECT_TRUE(test_page.ends_with("========================================\r\n\r\n"));
}

TEST(CashDrawerTest, KickIsTheSixEscPosBytes) {
  // Compared as a six-byte view because the bytes contain NULs that would end a plain C string
  // early.
  EXPECT_EQ(kDrawerKickBytes, std::string_view("\x1B\x70\x00\x19\xFA\x00", 6));
}

}  // namespace
}  // namespace tavora
