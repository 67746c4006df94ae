/*
 * Compares update-manifest version texts number by number, and checks that a version text is plain
 * enough for a file name; the comparison strips an optional leading v, splits on dots and reads at
 * most three numbers.
 */
#include "suite/updates/versions.h"

#include <array>
#include <regex>
#include <string>

#include "common/text.h"

namespace tavora {
namespace {

std::string WithoutLeadingV(std::string_view version) {
  std::string trimmed = Trim(version);
  if (!trimmed.empty() && (trimmed[0] == 'v' || trimmed[0] == 'V')) trimmed.erase(0, 1);
  return trimmed;
}

// The first three dotted parts as numbers; 0 where missing or not a whole number.
std::array<long long, 3> FirstThreeNumbers(std::string_view version) {
  std::array<long long, 3> numbers{0, 0, 0};
  std::string text = WithoutLeadingV(version);
  size_t start = 0;
  for (size_t position = 0; position < numbers.size() && start <= text.size(); ++position) {
    size_t dot = text.find('.', start);
    std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    numbers[position] = ParseIntOr(part, 0);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return numbers;
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
  std::array<long long, 3> left = FirstThreeNumbers(a);
  std::array<long long, 3> right = FirstThreeNumbers(b);
  for (size_t i = 0; i < left.size(); ++i) {
    // Earlier parts decide first: "1.10" against "1.9" gives 1, since 10 > 9 as numbers.
    if (left[i] > right[i]) return 1;
    if (left[i] < right[i]) return -1;
  }
  return 0;
}

bool IsPlainVersion(std::string_view version) {
  static const std::regex kPlain(R"([vV]?[0-9]{1,9}(\.[0-9]{1,9}){0,3})");
  return std::regex_match(version.begin(), version.end(), kPlain);
}

}  // namespace tavora
