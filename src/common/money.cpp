#include "common/money.h"

#include <charconv>
#include <cmath>

#include "common/text.h"

namespace tavora {

bool IsStorableNumber(double value) {
  return std::isfinite(value) && std::fabs(value) <= kMaxStoredMagnitude;
}
namespace {

const char* const kOnes[] = {"",        "One",     "Two",       "Three",    "Four",
                             "Five",    "Six",     "Seven",     "Eight",    "Nine",
                             "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                             "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[] = {"",      "",      "Twenty",  "Thirty", "Forty",
                             "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// Nearest integer, ties to even, independent of the current rounding mode.
double RoundHalfEven(double x) {
  double floor_x = std::floor(x);
  double diff = x - floor_x;
  if (diff > 0.5) return floor_x + 1;
  if (diff < 0.5) return floor_x;
  return std::fmod(floor_x, 2.0) == 0 ? floor_x : floor_x + 1;
}

// Fixed-point text of x with the given decimals, locale-free and exact for every finite
// double (the binary value is rounded correctly, exact ties to even).
std::string FixedText(double x, int decimals) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Inserts a comma between every group of three digits of a whole-number text ("#,##0").
std::string GroupThousands(const std::string& digits) {
  std::string out;
  size_t lead = digits.size() % 3;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && i % 3 == lead) out += ',';
    out += digits[i];
  }
  return out;
}

// "#,##0.00" of |x|; the sign is the caller's. Huge amounts keep all their digits.
std::string TwoDecimals(double x) {
  std::string text = FixedText(std::fabs(x), 2);
  size_t point = text.find('.');
  if (point == std::string::npos) return text;
  return GroupThousands(text.substr(0, point)) + text.substr(point);
}

}  // namespace

double RoundMoney(double amount) {
  return RoundHalfEven(amount * 100.0) / 100.0;
}

std::string CleanCode(std::string_view text, bool keep_dash_underscore) {
  std::string out;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
    if (alnum || (keep_dash_underscore && (c == '-' || c == '_'))) out += c;
  }
  size_t begin = out.find_first_not_of('-');
  if (begin == std::string::npos) return {};
  size_t end = out.find_last_not_of('-');
  return out.substr(begin, end - begin + 1);
}

std::string NormalizePhone(std::string_view text) {
  const std::string d = DigitsOnly(text);
  if (d.size() == 10 && d[0] == '0') return "+254" + d.substr(1);
  if (d.size() == 12 && StartsWith(d, "254")) return "+" + d;
  if (d.size() == 9 && (d[0] == '7' || d[0] == '1')) return "+254" + d;
  return Trim(text);
}

std::string FormatKES(double amount) {
  return std::string(amount < -0.004 ? "-KES " : "KES ") + TwoDecimals(amount);
}

std::string FormatQty(double quantity) {
  std::string sign = quantity < 0 ? "-" : "";
  if (std::fabs(quantity - RoundHalfEven(quantity)) >= 0.001) {
    std::string text = TwoDecimals(quantity);
    return text == "0.00" ? text : sign + text;
  }
  std::string whole = GroupThousands(FixedText(std::fabs(RoundHalfEven(quantity)), 0));
  return whole == "0" ? whole : sign + whole;
}

std::string NumberWords(int n) {
  std::string out;
  if (n < 0 || n > 999) return out;
  if (n >= 100) {
    out += kOnes[n / 100];
    out += " Hundred";
    n %= 100;
    if (n > 0) out += ' ';
  }
  if (n >= 20) {
    out += kTens[n / 10];
    if (n % 10 > 0) {
      out += '-';
      out += kOnes[n % 10];
    }
  } else if (n > 0) {
    out += kOnes[n];
  }
  return out;
}

// Groups of three digits from the top: Billion, Million, Thousand. Amounts of a thousand
// million and more are written with "Billion" (short scale, as Kenyan shops read it); the
// billions count itself may run past 999 and is then written group by group again. Amounts
// from 10^18 up (far beyond any till, and beyond exact whole numbers) are written in figures.
std::string AmountInWords(double amount) {
  double a = std::fabs(amount);
  if (!(a < 1e18)) return "Kenya Shillings " + TwoDecimals(a) + " Only";
  double whole_d = std::floor(a + 0.0001);
  double cents_d = RoundHalfEven((a - whole_d) * 100.0);
  if (cents_d < 0) cents_d = 0;
  auto whole = static_cast<unsigned long long>(whole_d);
  auto cents = static_cast<int>(cents_d);
  if (cents == 100) {
    ++whole;
    cents = 0;
  }
  auto words_of = [](unsigned long long value, auto& self) -> std::string {
    static const struct {
      unsigned long long size;
      const char* name;
    } kScales[] = {{1000000000ULL, " Billion"}, {1000000ULL, " Million"}, {1000ULL, " Thousand"}};
    std::string text;
    for (const auto& scale : kScales) {
      unsigned long long count = value / scale.size;
      if (count == 0) continue;
      value %= scale.size;
      if (!text.empty()) text += ' ';
      text += (count > 999 ? self(count, self) : NumberWords(static_cast<int>(count))) + scale.name;
    }
    if (value > 0) {
      if (!text.empty()) text += ' ';
      text += NumberWords(static_cast<int>(value));
    }
    return text;
  };
  std::string words = whole == 0 ? "Zero" : words_of(whole, words_of);
  if (cents < 1) return "Kenya Shillings " + words + " Only";
  return "Kenya Shillings " + words + " and " + std::to_string(cents) + "/100 Only";
}

}  // namespace tavora
