/*
 * Derives a key from a password and salt with PBKDF2-HMAC-SHA256 through OpenSSL, after checking
 * that every length fits the int parameters OpenSSL takes.
 */
#include "crypto/pbkdf2.h"

#include <openssl/evp.h>

#include <climits>
#include <stdexcept>

namespace tavora {

std::string Pbkdf2HmacSha256(std::string_view password, std::string_view salt, int iterations,
                             size_t key_bytes) {
  // Each size is narrowed to int below, hence the INT_MAX limits; zero iterations, a zero-length
  // key and keys over 1024 bytes are refused before OpenSSL is called.
  if (iterations < 1 || key_bytes == 0 || key_bytes > 1024 || password.size() > INT_MAX ||
      salt.size() > INT_MAX)
    throw std::runtime_error("Key stretching arguments are out of range.");
  std::string key(key_bytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(key.size()),
                        reinterpret_cast<unsigned char*>(key.data())) != 1)
    throw std::runtime_error("Key stretching failed.");
  return key;
}

}  // namespace tavora
