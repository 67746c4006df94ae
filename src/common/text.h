// Small text helpers shared by every layer. All functions are pure and thread-safe.
#pragma once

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

}  // namespace tavora
