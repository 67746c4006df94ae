// Hexadecimal text of byte strings. Pure functions, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavora {

// Two lower-case hex digits per byte.
std::string HexLower(std::string_view bytes);
// Two upper-case hex digits per byte.
std::string HexUpper(std::string_view bytes);
// The bytes behind an even-length hex text (either case); nullopt for an empty text, an odd
// length or a character that is not a hex digit.
std::optional<std::string> BytesFromHex(std::string_view hex);

}  // namespace tavora
