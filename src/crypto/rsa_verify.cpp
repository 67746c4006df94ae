/*
 * Checks a hex-encoded RSA PKCS #1 v1.5 SHA-256 signature against a PEM public key and turns every
 * failure into false. The signature text is length-checked and decoded first, then
 * ReadRsaPublicKey parses and screens the key, and only then does an EVP digest-verify context run
 * over the message.
 */
#include "crypto/rsa_verify.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <optional>

#include "crypto/hex.h"

namespace tavora {
namespace {

// 512 hex characters decode to 256 bytes, the signature size of a 2048-bit RSA key.
constexpr size_t kSignatureHexLength = 512;
constexpr int kMinimumKeyBits = 2048;

struct TKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct TContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;

TKey ReadRsaPublicKey(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return nullptr;
  TKey key(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  // A key that parsed but is not RSA, or has fewer than 2048 bits, is refused exactly like a key
  // that failed to parse.
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA ||
      EVP_PKEY_get_bits(key.get()) < kMinimumKeyBits)
    return nullptr;
  return key;
}

}  // namespace

bool VerifyRsaSha256Hex(const std::string& public_key_pem, std::string_view message,
                        std::string_view signature_hex) {
  if (signature_hex.size() != kSignatureHexLength) return false;
  std::optional<std::string> signature = BytesFromHex(signature_hex);
  if (!signature) return false;
  TKey key = ReadRsaPublicKey(public_key_pem);
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, TContextFree> context(EVP_MD_CTX_new());
  if (!context ||
      EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
    return false;
  // Only a return of exactly 1 counts as a match; a mismatch and every OpenSSL error give false.
  return EVP_DigestVerify(context.get(),
                          reinterpret_cast<const unsigned char*>(signature->data()),
                          signature->size(),
                          reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

}  // namespace tavora
