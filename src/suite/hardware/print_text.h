// The text that goes to a printer: the built-in test page and the rules that keep request text
// from carrying printer commands. All functions are pure and thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace tavora {

// What the test page shows besides its fixed lines.
struct TTestPageFields {
  std::string app_name;        // shown in capitals on line 2
  std::string title;           // line 3
  std::string machine_id;      // line 5
  std::string timestamp;       // line 6, "yyyy-mm-dd hh:nn:ss"
  std::string printer_name;    // line 7; empty shows "System Default"
  std::string vendor_website;  // line 11, the deployment's vendor web address
};

// The 13-line test page, lines separated by CR LF (the last line is empty).
std::string BuildTestPage(const TTestPageFields& fields);

// The title used when a print request has no title member: app name + " — Hardware Printer Test".
std::string DefaultPrintTitle(const std::string& app_name);

// Removes DEL (127) and every byte below 32 except TAB, LF and CR. A raw queue hands bytes to
// the printer unchanged, so request text must never carry a paper cut or a drawer kick.
std::string RemovePrinterControls(std::string_view text);

// Content as printed: printer controls removed, then spaces and line ends trimmed at the end
// only (a centred first line keeps its leading spaces).
std::string CleanPrintContent(std::string_view content);

// Title as printed: printer controls removed, trimmed at both ends.
std::string CleanPrintTitle(std::string_view title);

// True when nothing but spaces and line ends is left, so the test page is printed instead.
bool IsBlankContent(std::string_view content);

// The bytes of a print file: every line break (CR LF, lone LF or lone CR) written as CR LF,
// then one final CR LF; UTF-8 without a byte-order mark.
std::string PrintFileBytes(std::string_view content);

// The print file of a request: the cleaned content, or the test page when the cleaned content
// is blank (with the cleaned title on its third line).
std::string ComposePrintFile(std::string_view content, TTestPageFields page);

}  // namespace tavora
