// Cryptographically secure random bytes from OpenSSL's generator. Thread-safe.
#pragma once

#include <cstddef>
#include <string>

namespace tavora {

// count random bytes. Raises std::runtime_error when the generator cannot deliver them.
std::string RandomBytes(size_t count);

}  // namespace tavora
