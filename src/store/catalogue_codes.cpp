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
  // With all 90 endings of a stem taken this would never end; a longer random tail then
  // keeps the code unique while still reading as the item's code.
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::string code = DrawCatalogueCode(prefix, name);
    if (!code_taken(code)) return code;
  }
  for (;;) {
    std::string code = DrawCatalogueCode(prefix, name) + std::to_string(RandomTwoDigits());
    if (!code_taken(code)) return code;
  }
}

}  // namespace tavora
