// Standard Base64 with padding (OpenSSL). Pure, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavora {

std::string Base64Encode(std::string_view bytes);
// nullopt for an empty text, a length that is not a multiple of 4, or a bad character.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace tavora
