/*
 * ASCII text helpers for trimming, case, JSON escaping, prefix tests, integer parsing and UTF-8
 * length limits. None of them consults the locale; case changes and digit tests touch only ASCII
 * bytes, so UTF-8 multi-byte sequences pass through unchanged. JsonError builds the error answer
 * through JsonEscape, and IsReasonLength and OverlongText measure through Utf8Length.
 */
#include "common/text.h"

#include <charconv>
#include <cstdio>

namespace tavora {

std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string JsonEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 32) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string JsonError(std::string_view message) {
  return "{\"ok\":false,\"error\":\"" + JsonEscape(message) + "\"}";
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the text's end, so a prefix longer than the text compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

long long ParseIntOr(std::string_view text, long long fallback) {
  long long value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars does not accept a leading '+', so it is skipped here; "+" alone leaves first ==
  // last and gives the fallback, as does trailing text such as "12a".
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || first == last) return fallback;
  return value;
}

bool IsReasonLength(std::string_view text) {
  // Counts characters after trimming, not bytes: a two-byte "é" counts once, so the range is 1 to
  // 200 characters.
  const size_t length = Utf8Length(Trim(text));
  return length >= 1 && length <= 200;
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (unsigned char byte : text)
    if ((byte & 0xC0) != 0x80) ++count;
  return count;
}

std::optional<std::string> OverlongText(std::initializer_list<TTextLimit> texts) {
  // Reports the first field over its limit, in the order given, and ignores the rest.
  for (const TTextLimit& limit : texts)
    if (Utf8Length(limit.text) > limit.max_chars)
      return std::string(limit.field) + " is too long (at most " +
             std::to_string(limit.max_chars) + " characters).";
  return std::nullopt;
}

std::string DigitsOnly(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

}  // namespace tavora
