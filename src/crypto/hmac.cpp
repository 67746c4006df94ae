/*
 * Computes HMAC-SHA256 tags through OpenSSL, either in one call or in pieces, and compares tags in
 * constant time. HmacSha256 uses the one-shot HMAC call. THmacSha256 keeps a fetched EVP_MAC and
 * its context in a private TState that frees both, so a caller constructs it with the key, calls
 * Add any number of times and then Finish once. Every OpenSSL failure is raised as
 * std::runtime_error.
 */
#include "crypto/hmac.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>

#include <stdexcept>

namespace tavora {

std::string HmacSha256(std::string_view key, std::string_view data) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // OpenSSL takes a null key pointer for an empty key as "no key"; a valid pointer keeps it empty.
  static const unsigned char kNoBytes = 0;
  const void* key_bytes = key.empty() ? &kNoBytes : static_cast<const void*>(key.data());
  if (!HMAC(EVP_sha256(), key_bytes, static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &size))
    throw std::runtime_error("HMAC-SHA256 failed.");
  // size is the length OpenSSL reports, 32 bytes for SHA-256.
  return std::string(reinterpret_cast<const char*>(mac), size);
}

struct THmacSha256::TState {
  EVP_MAC* mac = nullptr;
  EVP_MAC_CTX* ctx = nullptr;
  ~TState() {
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
  }
};

THmacSha256::THmacSha256(std::string_view key) : state_(std::make_unique<TState>()) {
  // As in HmacSha256, an empty key still gets a valid pointer so it is kept as an empty key.
  static const unsigned char kNoBytes = 0;
  const auto* key_bytes =
      key.empty() ? &kNoBytes : reinterpret_cast<const unsigned char*>(key.data());
  // A writable array because OSSL_PARAM_construct_utf8_string takes a char pointer; the size 0
  // lets OpenSSL measure the string itself.
  char digest[] = "SHA256";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0),
                         OSSL_PARAM_construct_end()};
  state_->mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  // The context is only created once the fetch succeeded; a null at either step reaches the throw
  // below, and state_ is already built, so TState's destructor releases whatever was made.
  state_->ctx = state_->mac ? EVP_MAC_CTX_new(state_->mac) : nullptr;
  if (!state_->ctx || EVP_MAC_init(state_->ctx, key_bytes, key.size(), params) != 1)
    throw std::runtime_error("HMAC-SHA256 is not available.");
}

THmacSha256::~THmacSha256() = default;

void THmacSha256::Add(std::string_view bytes) {
  if (EVP_MAC_update(state_->ctx, reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size()) != 1)
    throw std::runtime_error("HMAC-SHA256 failed.");
}

std::string THmacSha256::Finish() {
  unsigned char mac[EVP_MAX_MD_SIZE];
  size_t size = 0;
  if (EVP_MAC_final(state_->ctx, mac, &size, sizeof mac) != 1)
    throw std::runtime_error("HMAC-SHA256 failed.");
  return std::string(reinterpret_cast<const char*>(mac), size);
}

bool SameBytesConstantTime(std::string_view a, std::string_view b) {
  // Different lengths return false before any comparison; only equal-length strings reach
  // CRYPTO_memcmp, whose time does not depend on where they differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace tavora
