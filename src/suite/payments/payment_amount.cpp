/*
 * Turns major-unit amounts into the integer smallest unit sent to providers, and writes amounts
 * with two fixed decimals; SmallestUnit and FitsProviderAmount share one scaling step, so the
 * check and the conversion agree.
 */
#include "suite/payments/payment_amount.h"

#include <charconv>
#include <cmath>

namespace tavora {
namespace {

constexpr double kLargestExactUnit = 9007199254740992.0;  // 2^53

double ScaledToUnit(double major_amount) {
  // nearbyint follows the default rounding mode: to nearest, ties to even.
  return std::nearbyint(major_amount * 100.0);
}

}  // namespace

long long SmallestUnit(double major_amount) {
  return static_cast<long long>(ScaledToUnit(major_amount));
}

bool FitsProviderAmount(double major_amount) {
  const double unit = ScaledToUnit(major_amount);
  // A NaN or infinite amount scales to a non-finite unit and is refused here, before
  // SmallestUnit's cast.
  return std::isfinite(unit) && std::fabs(unit) <= kLargestExactUnit;
}

std::string TwoDecimals(double amount) {
  char text[400];
  auto result = std::to_chars(text, text + sizeof text, amount, std::chars_format::fixed, 2);
  return std::string(text, result.ptr);
}

}  // namespace tavora
