/*
 * Decides headless mode from the command-line switches first, then from the TAVORA_HEADLESS
 * environment entry.
 */
#include "app/run_mode.h"

#include "common/text.h"

namespace tavora {

bool IsHeadlessSwitch(std::string_view argument) {
  std::string word = LowerAscii(Trim(argument));
  return word == "--headless" || word == "--headless-server" || word == "--server-only";
}

bool HeadlessByEnvironment(const std::vector<std::string>& entries) {
  static constexpr std::string_view kName = "TAVORA_HEADLESS";
  for (const std::string& entry : entries) {
    size_t equals = entry.find('=');
    // Entries without '=' are skipped. The name is compared case-insensitively, so
    // "tavora_headless=1" also counts.
    if (equals == std::string::npos || UpperAscii(entry.substr(0, equals)) != kName) continue;
    // The first matching entry decides the result even if a later one says 1. For example,
    // TAVORA_HEADLESS=0 followed by TAVORA_HEADLESS=1 gives false.
    return UpperAscii(entry.substr(equals + 1)) == "1";
  }
  return false;
}

bool HeadlessRequested(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
  for (const std::string& argument : arguments)
    if (IsHeadlessSwitch(argument)) return true;
  return HeadlessByEnvironment(environment);
}

}  // namespace tavora
