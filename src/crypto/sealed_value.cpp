/*
 * Seals and opens secrets with AES-256-GCM through OpenSSL. SealWithKey draws a random 12-byte
 * nonce, encrypts into the bytes after it, appends the 16-byte tag and base64-encodes the whole
 * behind kSealedPrefix. OpenWithKey strips the prefix, decodes, splits nonce, ciphertext and tag
 * back out and decrypts, with the tag checked in the final step. Both need a 32-byte key; opening
 * reports every failure as nullopt while sealing raises.
 */
#include "crypto/sealed_value.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "crypto/base64.h"
#include "crypto/random.h"

namespace tavora {

const char* const kSealedPrefix = "enc:v1:";

namespace {

constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

unsigned char* Bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }
const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

bool IsSealedSecret(std::string_view text) { return text.starts_with(kSealedPrefix); }

std::string SealWithKey(std::string_view key, std::string_view plain) {
  if (key.size() != kSealKeyBytes) throw std::runtime_error("The secret key has the wrong size.");
  std::string out = RandomBytes(kNonceSize);
  // The buffer is sized up front because GCM ciphertext is as long as the plain text; for a 5-byte
  // secret that is 12 + 5 + 16 = 33 bytes.
  out.resize(kNonceSize + plain.size() + kTagSize);
  TCipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0;
  int total = 0;
  // The nonce is the first 12 bytes of out, which is GCM's default IV length, so no IV length is
  // set.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key),
                                      Bytes(out)) == 1;
  ok = ok && EVP_EncryptUpdate(ctx.get(), Bytes(out) + kNonceSize, &len, Bytes(plain),
                               static_cast<int>(plain.size())) == 1;
  total = len;
  // The final step writes after whatever the update wrote, and total takes its length too, so the
  // tag lands directly behind the ciphertext.
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), Bytes(out) + kNonceSize + total, &len) == 1;
  total += len;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                                 Bytes(out) + kNonceSize + total) == 1;
  if (!ok) throw std::runtime_error("Could not protect a secret.");
  return kSealedPrefix + Base64Encode(out);
}

std::optional<std::string> OpenWithKey(std::string_view key, std::string_view sealed) {
  if (key.size() != kSealKeyBytes || !IsSealedSecret(sealed)) return std::nullopt;
  auto bytes = Base64Decode(sealed.substr(std::string_view(kSealedPrefix).size()));
  // Anything shorter than nonce plus tag cannot be a sealed value; a sealed empty secret decodes
  // to exactly 28 bytes.
  if (!bytes || bytes->size() < kNonceSize + kTagSize) return std::nullopt;
  const size_t cipher_size = bytes->size() - kNonceSize - kTagSize;
  std::string plain(cipher_size, '\0');
  TCipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0;
  int final_len = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key),
                                      Bytes(*bytes)) == 1;
  ok = ok && EVP_DecryptUpdate(ctx.get(), Bytes(plain), &len, Bytes(*bytes) + kNonceSize,
                               static_cast<int>(cipher_size)) == 1;
  // The expected tag has to be set before DecryptFinal, which is where GCM checks it; a wrong key
  // or any altered byte fails there and gives nullopt.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                                 Bytes(*bytes) + kNonceSize + cipher_size) == 1;
  ok = ok && EVP_DecryptFinal_ex(ctx.get(), Bytes(plain) + len, &final_len) == 1;
  if (!ok) return std::nullopt;
  return plain;
}

}  // namespace tavora
