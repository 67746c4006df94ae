// HMAC-SHA256 (OpenSSL). Pure, thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace tavora {

// The 32-byte HMAC-SHA256 of data under key (any key length).
std::string HmacSha256(std::string_view key, std::string_view data);

// Compares two byte strings in time that does not depend on where they differ.
bool SameBytesConstantTime(std::string_view a, std::string_view b);

}  // namespace tavora
