// PBKDF2-HMAC-SHA256 key stretching (OpenSSL). Pure, thread-safe, and deliberately slow: never
// call it while holding a lock that other requests wait for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavora {

// key_bytes bytes derived from password and salt with the given iteration count (>= 1).
// Raises std::runtime_error when the arguments are out of range or OpenSSL fails.
std::string Pbkdf2HmacSha256(std::string_view password, std::string_view salt, int iterations,
                             size_t key_bytes);

}  // namespace tavora
