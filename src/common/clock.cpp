#include "common/clock.h"

#include <ctime>

namespace tavora {
namespace {

std::string FormatNow(const char* pattern) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  size_t n = std::strftime(buf, sizeof buf, pattern, &local);
  return std::string(buf, n);
}

}  // namespace

std::string NowTimestamp() { return FormatNow("%Y-%m-%d %H:%M:%S"); }
std::string TodayDate() { return FormatNow("%Y-%m-%d"); }
std::string NowTimeOfDay() { return FormatNow("%H:%M"); }
std::string CurrentYear() { return FormatNow("%Y"); }

}  // namespace tavora
