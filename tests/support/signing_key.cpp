/*
 * Holds a freshly generated RSA key behind a private struct, so OpenSSL types stay out of the
 * header. PublicPem writes the public half as PEM through a memory BIO, and SignHex signs text
 * with SHA-256 and hex-encodes the result.
 */
#include "support/signing_key.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <stdexcept>

#include "crypto/hex.h"

namespace tavora::testing {

struct TSigningKey::TKey {
  EVP_PKEY* pkey = nullptr;
  // Frees the key when the struct dies, so the unique_ptr in TSigningKey owns the EVP_PKEY.
  ~TKey() { EVP_PKEY_free(pkey); }
};

TSigningKey::TSigningKey(int bits) : key_(std::make_unique<TKey>()) {
  key_->pkey = EVP_RSA_gen(static_cast<unsigned>(bits));
  if (!key_->pkey) throw std::runtime_error("RSA key generation failed");
}

TSigningKey::~TSigningKey() = default;

std::string TSigningKey::PublicPem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(bio, key_->pkey);
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(size));
  BIO_free(bio);
  return pem;
}

std::string TSigningKey::SignHex(std::string_view text) const {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  size_t size = 0;
  std::string signature;
  if (EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key_->pkey) == 1 &&
      EVP_DigestSign(context, nullptr, &size,
                     reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1) {
    // The first EVP_DigestSign call, with a null buffer, only reports the largest signature size.
    // The second call writes the signature and may lower size, which is why there is a second
    // resize.
    signature.resize(size);
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(text.data()), text.size());
    signature.resize(size);
  }
  EVP_MD_CTX_free(context);
  // The signature stays empty when init or the size query failed; that case becomes an exception
  // only after the context is freed.
  if (signature.empty()) throw std::runtime_error("signing failed");
  return HexLower(signature);
}

}  // namespace tavora::testing
