/*
 * Counts, cuts and splits UTF-8 text by character rather than by byte, and writes numbers with
 * fixed decimals whatever the process locale. Every function builds on IsContinuation: a byte of
 * the form 10xxxxxx belongs to the character before it, and any other byte starts a new one.
 */
#include "documents/text_columns.h"

#include <charconv>
#include <system_error>

namespace tavora::documents {
namespace {

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offset where character number `count` (0-based) begins; text.size() when there is none.
size_t ByteOffsetOfChar(std::string_view text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(text[i])) continue;
    // Example: "héllo" is the bytes h, C3, A9, l, l, o; for count 2 the byte A9 is skipped and
    // offset 3 is returned, so CharPrefix gives "hé".
    if (seen == count) return i;
    ++seen;
  }
  return text.size();
}

}  // namespace

size_t CharCount(std::string_view text) {
  size_t n = 0;
  for (char c : text)
    if (!IsContinuation(c)) ++n;
  return n;
}

std::string CharPrefix(std::string_view text, size_t count) {
  return std::string(text.substr(0, ByteOffsetOfChar(text, count)));
}

std::string CharSuffix(std::string_view text, size_t count) {
  return std::string(text.substr(ByteOffsetOfChar(text, count)));
}

std::vector<std::string> SplitChars(std::string_view text) {
  std::vector<std::string> out;
  for (char c : text) {
    // A stray continuation byte at the very start has no character to join, so it becomes a
    // one-byte piece of its own.
    if (IsContinuation(c) && !out.empty())
      out.back() += c;
    else
      out.emplace_back(1, c);
  }
  return out;
}

std::string FixedDecimals(double value, int decimals) {
  char buf[400];  // room for any finite double written in full
  auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  // to_chars writes in the C locale format with a full stop; if it reports an error, "0" is
  // returned.
  if (result.ec != std::errc()) return "0";
  return std::string(buf, result.ptr);
}

}  // namespace tavora::documents
