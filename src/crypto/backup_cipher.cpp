#include "crypto/backup_cipher.h"

// The keystream runs the SHA-256 block function itself, which OpenSSL 3 still ships but marks
// as low-level.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <thread>
#include <vector>

#include "crypto/base64.h"
#include "crypto/container_stream.h"
#include "crypto/hex.h"
#include "crypto/hmac.h"
#include "crypto/random.h"

namespace tavora {
namespace {

constexpr int kDerivationRounds = 4096;
constexpr size_t kBlockBytes = 32;
// Below this a buffer is enciphered on the calling thread; above it, worker threads share it.
constexpr size_t kBytesPerWorker = 1 << 20;

// One reusable SHA-256 context with the algorithm fetched once: the key derivation hashes
// thousands of short messages, where a fresh context per hash costs more than the hash itself.
class TReusableSha256 {
 public:
  TReusableSha256() : md_(EVP_MD_fetch(nullptr, "SHA256", nullptr)), ctx_(EVP_MD_CTX_new()) {
    if (!md_ || !ctx_) throw std::runtime_error("SHA-256 is not available.");
  }
  ~TReusableSha256() {
    EVP_MD_CTX_free(ctx_);
    EVP_MD_free(md_);
  }
  TReusableSha256(const TReusableSha256&) = delete;
  TReusableSha256& operator=(const TReusableSha256&) = delete;

  // out receives the 32-byte digest of the pieces joined.
  void Digest(std::initializer_list<std::string_view> pieces, unsigned char* out) {
    unsigned int length = 0;
    bool ok = EVP_DigestInit_ex2(ctx_, md_, nullptr) == 1;
    for (std::string_view piece : pieces)
      ok = ok && EVP_DigestUpdate(ctx_, piece.data(), piece.size()) == 1;
    if (!ok || EVP_DigestFinal_ex(ctx_, out, &length) != 1)
      throw std::runtime_error("SHA-256 failed.");
  }

 private:
  EVP_MD* md_;
  EVP_MD_CTX* ctx_;
};

// Keystream blocks: SHA-256 of the 56-byte message key | IV | counter. Such a message pads to
// exactly two 64-byte blocks, the second one the same for every counter, so each keystream
// block is two runs of the SHA-256 block function from the initial state. Running it directly
// spares the general interface's per-message set-up, which adds about two fifths to each block
// on processors with SHA instructions.
class TKeystreamBlocks {
 public:
  explicit TKeystreamBlocks(const unsigned char* prefix) {
    std::memcpy(first_, prefix, 48);
    first_[56] = 0x80;  // the padding's leading one bit; the rest of the block stays zero
    second_[62] = (56 * 8) >> 8;  // the message length in bits, big-endian, closes the padding
    second_[63] = (56 * 8) & 0xff;
    if (SHA256_Init(&initial_) != 1) throw std::runtime_error("SHA-256 is not available.");
  }

  // Keystream block index into out (32 bytes).
  void Block(uint64_t index, unsigned char* out) {
    for (int i = 7; i >= 0; --i, index >>= 8) first_[48 + i] = static_cast<unsigned char>(index);
    SHA256_CTX state = initial_;
    SHA256_Transform(&state, first_);
    SHA256_Transform(&state, second_);
    for (int word = 0; word < 8; ++word)
      for (int byte = 0; byte < 4; ++byte)
        out[4 * word + byte] = static_cast<unsigned char>(state.h[word] >> (24 - 8 * byte));
  }

 private:
  unsigned char first_[64] = {};
  unsigned char second_[64] = {};
  SHA256_CTX initial_;
};

// The keystream of bytes [offset, offset + size) XOR-ed into data, on this thread.
void XorRange(const unsigned char* prefix, uint64_t offset, unsigned char* data, size_t size) {
  TKeystreamBlocks keystream(prefix);
  unsigned char block[kBlockBytes];
  size_t done = 0;
  while (done < size) {
    uint64_t position = offset + done;
    size_t skip = static_cast<size_t>(position % kBlockBytes);
    keystream.Block(position / kBlockBytes, block);
    size_t take = std::min(kBlockBytes - skip, size - done);
    for (size_t i = 0; i < take; ++i) data[done + i] ^= block[skip + i];
    done += take;
  }
}

}  // namespace

void AppendBase64(std::string& out, std::string_view bytes) {
  size_t head = out.size();
  out.resize(head + 4 * ((bytes.size() + 2) / 3) + 1);
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + head),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  out.resize(head + static_cast<size_t>(n));
}

std::string SecureRandomBytes(size_t n) {
  return RandomBytes(n);
}

TBackupKeys DeriveBackupKeys(std::string_view password, std::string_view salt) {
  TReusableSha256 sha;
  unsigned char h[32];
  sha.Digest({kBackupEncLabel, password, salt}, h);
  std::string_view chained(reinterpret_cast<const char*>(h), sizeof h);
  for (int i = 0; i < kDerivationRounds; ++i) sha.Digest({chained, password, salt}, h);
  TBackupKeys keys;
  keys.enc_key.assign(chained);
  unsigned char mac[32];
  sha.Digest({kBackupMacLabel, keys.enc_key, salt}, mac);
  keys.mac_key.assign(reinterpret_cast<const char*>(mac), sizeof mac);
  return keys;
}

void KeystreamXorInPlace(std::string_view key, std::string_view iv, uint64_t offset, char* data,
                         size_t size) {
  if (key.size() != 32 || iv.size() != kBackupIvBytes)
    throw std::invalid_argument("The keystream needs a 32-byte key and a 16-byte IV.");
  unsigned char prefix[48];
  std::copy(key.begin(), key.end(), prefix);
  std::copy(iv.begin(), iv.end(), prefix + 32);
  auto* bytes = reinterpret_cast<unsigned char*>(data);
  size_t workers = std::min<size_t>(
      {size / kBytesPerWorker, std::max(1u, std::thread::hardware_concurrency()), 16});
  if (workers <= 1) {
    XorRange(prefix, offset, bytes, size);
    return;
  }
  // Whole blocks per worker, so no two workers hash the same block.
  size_t share = (size / workers + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
  std::vector<std::thread> threads;
  std::vector<std::exception_ptr> errors(workers);
  for (size_t w = 0; w < workers; ++w) {
    size_t start = std::min(size, w * share), end = std::min(size, start + share);
    threads.emplace_back([&, w, start, end] {
      try {
        XorRange(prefix, offset + start, bytes + start, end - start);
      } catch (...) {
        errors[w] = std::current_exception();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

std::string KeystreamXor(std::string_view key, std::string_view iv, std::string_view data) {
  std::string out(data);
  KeystreamXorInPlace(key, iv, 0, out.data(), out.size());
  return out;
}

std::string ContainerMac(std::string_view mac_key, std::string_view salt, std::string_view iv,
                         std::string_view ciphertext) {
  std::string message;
  message.reserve(kContainerTag.size() + salt.size() + iv.size() + ciphertext.size());
  message.append(kContainerTag).append(salt).append(iv).append(ciphertext);
  return HexLower(HmacSha256(mac_key, message));
}

std::string HexEncode(std::string_view bytes) {
  return HexLower(bytes);
}

std::optional<std::string> HexDecode(std::string_view hex) {
  return BytesFromHex(hex);
}

std::optional<std::string> Base64DecodeSkipping(std::string_view text) {
  TBase64StreamDecoder decoder;
  std::string bytes;
  if (!decoder.Add(text, bytes) || !decoder.Finish(bytes)) return std::nullopt;
  return bytes;
}

bool HexEqualConstantTime(std::string_view a, std::string_view b) {
  auto trimmed = [](std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) < 33) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) < 33) text.remove_suffix(1);
    return text;
  };
  a = trimmed(a);
  b = trimmed(b);
  if (a.size() != kContainerMacHexChars || b.size() != kContainerMacHexChars) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  unsigned char diff = 0;
  for (size_t i = 0; i < kContainerMacHexChars; ++i)
    diff |= static_cast<unsigned char>(lower(a[i]) ^ lower(b[i]));
  return diff == 0;
}

std::string SealBackupWith(std::string archive_text, std::string_view password,
                           std::string_view salt, std::string_view iv) {
  TContainerSealer sealer(password, salt, iv);
  std::string out = sealer.Header();
  out.reserve(out.size() + 4 * ((archive_text.size() + 2) / 3));
  sealer.Add(archive_text.data(), archive_text.size(), out);
  out.replace(kContainerMacOffset, kContainerMacHexChars, sealer.Finish(out));
  return out;
}

std::string SealBackup(std::string archive_text, std::string_view password) {
  std::string salt = SecureRandomBytes(kBackupSaltBytes);
  std::string iv = SecureRandomBytes(kBackupIvBytes);
  return SealBackupWith(std::move(archive_text), password, salt, iv);
}

TOpenedBackup OpenBackup(std::string_view text, std::string_view password) {
  TMemorySource source(text);
  TOpenedBackup opened;
  opened.error = OpenContainer(source, password, [&](std::string_view piece) {
    opened.text.append(piece);
    return true;
  });
  opened.ok = opened.error.empty();
  return opened;
}

}  // namespace tavora
