// Small text helpers shared by every layer. All functions are pure and thread-safe.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tavora {

// Removes leading and trailing spaces and control characters (bytes <= 32).
std::string Trim(std::string_view text);

// ASCII-only case conversion; other bytes (UTF-8 included) are copied unchanged.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// Escapes a text for the inside of a JSON string: \\ \" \b \t \n \f \r, other bytes below 32 as
// \u00XX; the slash and all other bytes (non-ASCII UTF-8 included) are copied as they are.
std::string JsonEscape(std::string_view text);

// Builds the compact refusal/exception answer {"ok":false,"error":"<escaped message>"}.
std::string JsonError(std::string_view message);

// True when text begins / ends with the given part (byte comparison).
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);

// Parses a whole text as a base-10 integer; returns fallback when it is not one.
long long ParseIntOr(std::string_view text, long long fallback);

// Characters in UTF-8 text: code points, counted as the bytes that do not continue a sequence.
size_t Utf8Length(std::string_view text);

// A reason for a price change or a refund: 1 to 200 characters once trimmed.
bool IsReasonLength(std::string_view text);

// The ASCII digits of the text, in order.
std::string DigitsOnly(std::string_view text);

// Longest texts kept from a request: names, phones, codes and labels; notes and addresses.
inline constexpr size_t kMaxShortText = 200;
inline constexpr size_t kMaxNoteText = 2000;

// A text from a request that will be stored, with the name the user knows the field by
// ("Client name") and the most characters it may have.
struct TTextLimit {
  const char* field;
  std::string_view text;
  size_t max_chars;
};

// "<field> is too long (at most <n> characters)." for the first text above its limit;
// nullopt when every text fits.
std::optional<std::string> OverlongText(std::initializer_list<TTextLimit> texts);

}  // namespace tavora
