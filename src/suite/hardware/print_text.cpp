/*
 * Builds the text sent to printers. Request content has its control bytes and trailing whitespace
 * removed; when nothing is left, a fixed test page is used instead. Either way the text is written
 * with CR LF breaks. ComposePrintFile chooses between the two, and it also cleans the title and
 * printer name shown on the test page, since they come from the request too.
 */
#include "suite/hardware/print_text.h"

#include "common/text.h"

namespace tavora {
namespace {

constexpr std::string_view kDoubleRule = "========================================";
constexpr std::string_view kSingleRule = "----------------------------------------";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Tab, LF and CR stay and are later rewritten by PrintFileBytes. Bytes of 128 and up pass, so
// UTF-8 text survives.
bool IsPrinterControl(unsigned char c) {
  return c == 127 || (c < 32 && c != '\t' && c != '\n' && c != '\r');
}

std::string TrimEnd(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return std::string(text.substr(0, end));
}

}  // namespace

std::string BuildTestPage(const TTestPageFields& fields) {
  const std::string printer = fields.printer_name.empty() ? "System Default" : fields.printer_name;
  // There are thirteen entries. The empty last one makes the page end in CR LF after the closing
  // rule, and PrintFileBytes then adds one more.
  const std::string lines[] = {
      std::string(kDoubleRule),
      "  " + UpperAscii(fields.app_name),
      "  " + fields.title,
      std::string(kDoubleRule),
      "Workstation : " + fields.machine_id,
      "Timestamp   : " + fields.timestamp,
      "Printer     : " + printer,
      std::string(kSingleRule),
      "Hardware printer communication verified!",
      "Powered by TavoraLabs",
      fields.vendor_website,
      std::string(kDoubleRule),
      "",
  };
  std::string page;
  for (const auto& line : lines) {
    // Lines are compared by address, so the separator goes before every entry except the first,
    // even when two lines hold equal text.
    if (&line != &lines[0]) page += "\r\n";
    page += line;
  }
  return page;
}

std::string DefaultPrintTitle(const std::string& app_name) {
  // The escaped bytes are the UTF-8 em dash.
  return app_name + " \xE2\x80\x94 Hardware Printer Test";
}

std::string RemovePrinterControls(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text)
    if (!IsPrinterControl(static_cast<unsigned char>(c))) kept += c;
  return kept;
}

std::string CleanPrintContent(std::string_view content) {
  return TrimEnd(RemovePrinterControls(content));
}

std::string CleanPrintTitle(std::string_view title) {
  return Trim(RemovePrinterControls(title));
}

bool IsBlankContent(std::string_view content) {
  return Trim(content).empty();
}

std::string PrintFileBytes(std::string_view content) {
  // A leading UTF-8 byte-order mark is dropped so that it does not print as stray characters.
  if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    content.remove_prefix(kByteOrderMark.size());
  std::string bytes;
  // The reserve allows one extra byte per 32 for CRs added to LF breaks, plus the final CR LF.
  bytes.reserve(content.size() + content.size() / 32 + 2);
  for (size_t i = 0; i < content.size(); ++i) {
    char c = content[i];
    if (c == '\r' || c == '\n') {
      bytes += "\r\n";
      // CR LF counts as one break: "a\r\nb" gives "a\r\nb\r\n", the same as "a\rb" or "a\nb".
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    } else {
      bytes += c;
    }
  }
  return bytes + "\r\n";
}

std::string ComposePrintFile(std::string_view content, TTestPageFields page) {
  std::string cleaned = CleanPrintContent(content);
  // The blank test runs on the cleaned text, so content made only of control bytes also prints the
  // test page.
  if (!IsBlankContent(cleaned)) return PrintFileBytes(cleaned);
  page.title = CleanPrintTitle(page.title);
  // The printer name is stripped of controls but not trimmed, because RemovePrinterControls leaves
  // spaces in place.
  page.printer_name = RemovePrinterControls(page.printer_name);
  return PrintFileBytes(BuildTestPage(page));
}

}  // namespace tavora
