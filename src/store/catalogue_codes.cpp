#include "store/catalogue_codes.h"

#include <mutex>
#include <random>

#include "common/money.h"

namespace tavora {
namespace {

int RandomTwoDigits() {
  static std::mutex guard;
  static std::mt19937 engine{std::random_device{}()};
  std::lock_guard<std::mutex> lock(guard);
  return std::uniform_int_distribution<int>(10, 99)(engine);
}

}  // namespace

std::string DrawCatalogueCode(const std::string& prefix, const std::string& name) {
  return prefix + CleanCode(name, false).substr(0, 6) + std::to_string(RandomTwoDigits());
}

std::string DrawUnusedCatalogueCode(const std::string& prefix, const std::string& name,
                                    const std::function<bool(const std::string&)>& code_taken) {
  // Walk the 90 two-digit endings from a random start, so a free one is always found when it
  // exists; with every ending of the stem taken, a longer random tail keeps the code unique
  // while it still reads as the item's code.
  const std::string stem = prefix + CleanCode(name, false).substr(0, 6);
  const int start = RandomTwoDigits() - 10;
  for (int step = 0; step < 90; ++step) {
    std::string code = stem + std::to_string(10 + (start + step) % 90);
    if (!code_taken(code)) return code;
  }
  for (;;) {
    std::string code = DrawCatalogueCode(prefix, name) + std::to_string(RandomTwoDigits());
    if (!code_taken(code)) return code;
  }
}

}  // namespace tavora
