// Character counting for the printed documents. A character is one UTF-8 sequence (a lead byte
// and its continuation bytes), so a name with accented letters takes as many columns as the
// letters the shop sees, and a cut never splits a letter in half.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavora::documents {

// Number of characters (bytes that are not UTF-8 continuation bytes).
size_t CharCount(std::string_view text);

// The first `count` characters of text, whole characters only.
std::string CharPrefix(std::string_view text, size_t count);

// Everything after the first `count` characters.
std::string CharSuffix(std::string_view text, size_t count);

// The text split into its characters, each one a (possibly multi-byte) string.
std::vector<std::string> SplitChars(std::string_view text);

// A number with a fixed count of decimals and a full stop, never the process locale
// ("%.2f" of printf in the C locale).
std::string FixedDecimals(double value, int decimals);

}  // namespace tavora::documents
