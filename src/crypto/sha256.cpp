/*
 * Computes SHA-256 through an OpenSSL digest context held in TSha256's private TState: construct,
 * Add the pieces, then Finish once. Sha256 runs that sequence over a single buffer, and Sha256Hex
 * turns its result into 64 lower-case hex characters.
 */
#include "crypto/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "crypto/hex.h"

namespace tavora {

struct TSha256::TState {
  // The context is allocated with TState and freed with it through EVP_MD_CTX_free.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

TSha256::TSha256() : state_(std::make_unique<TState>()) {
  // ctx is null when allocation failed; that case and a failed init both raise here rather than on
  // first use.
  if (!state_->ctx || EVP_DigestInit_ex(state_->ctx.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available.");
}

TSha256::~TSha256() = default;

void TSha256::Add(std::string_view bytes) {
  EVP_DigestUpdate(state_->ctx.get(), bytes.data(), bytes.size());
}

std::string TSha256::Finish() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(state_->ctx.get(), digest, &size) != 1)
    throw std::runtime_error("SHA-256 failed.");
  return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string Sha256(std::string_view bytes) {
  TSha256 hash;
  hash.Add(bytes);
  return hash.Finish();
}

std::string Sha256Hex(std::string_view text) { return HexLower(Sha256(text)); }

}  // namespace tavora
