/*
 * Turns bytes into pairs of hex digits, high half first, in either case, and parses hex of either
 * case back into bytes.
 */
#include "crypto/hex.h"

namespace tavora {
namespace {

std::string HexWith(std::string_view bytes, const char* digits) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

// Value of one hex digit of either case, or -1 for any other character.
int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string HexLower(std::string_view bytes) { return HexWith(bytes, "0123456789abcdef"); }

std::string HexUpper(std::string_view bytes) { return HexWith(bytes, "0123456789ABCDEF"); }

std::optional<std::string> BytesFromHex(std::string_view hex) {
  // Empty or odd-length text has no whole pairs of digits, so it is refused.
  if (hex.empty() || hex.size() % 2) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = Nibble(hex[i]), low = Nibble(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Example: "A7" gives 10 * 16 + 7 = 167.
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

}  // namespace tavora
