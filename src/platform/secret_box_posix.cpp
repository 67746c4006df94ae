#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/secret_box.h"

namespace tavora {

const char* const kSealedPrefix = "enc:v1:";

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<std::vector<unsigned char>> ReadKey(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<unsigned char> key(kKeySize + 1);
  ssize_t n = read(fd, key.data(), key.size());
  close(fd);
  if (n != static_cast<ssize_t>(kKeySize)) return std::nullopt;
  key.resize(kKeySize);
  return key;
}

// Creates the key file exclusively; when another thread or process won the race, its key is used.
std::vector<unsigned char> LoadOrCreateKey() {
  std::string path = SecretKeyPath();
  if (auto key = ReadKey(path)) return *key;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  chmod(folder.c_str(), 0700);
  std::vector<unsigned char> key(kKeySize);
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
    throw std::runtime_error("Could not create the secret key.");
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST)
      if (auto existing = ReadKey(path)) return *existing;
    throw std::runtime_error("Could not create the secret key file " + path + ".");
  }
  bool written = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                 fsync(fd) == 0;
  close(fd);
  if (!written) {
    unlink(path.c_str());
    throw std::runtime_error("Could not write the secret key file " + path + ".");
  }
  return key;
}

std::string Base64Encode(const std::vector<unsigned char>& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                          static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::vector<unsigned char>> Base64Decode(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  size_t padding = (text.back() == '=') + (text.size() > 1 && text[text.size() - 2] == '=');
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

}  // namespace

std::string SecretKeyPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && *config) {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/tavora/secret.key";
}

bool IsSealedSecret(const std::string& text) { return text.rfind(kSealedPrefix, 0) == 0; }

std::string SealSecret(const std::string& plain) {
  std::vector<unsigned char> key = LoadOrCreateKey();
  std::vector<unsigned char> out(kNonceSize + plain.size() + kTagSize);
  if (RAND_bytes(out.data(), kNonceSize) != 1) throw std::runtime_error("No random nonce.");
  TCipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0;
  int total = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(),
                                      out.data()) == 1;
  ok = ok && EVP_EncryptUpdate(ctx.get(), out.data() + kNonceSize, &len,
                               reinterpret_cast<const unsigned char*>(plain.data()),
                               static_cast<int>(plain.size())) == 1;
  total = len;
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceSize + total, &len) == 1;
  total += len;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                                 out.data() + kNonceSize + total) == 1;
  if (!ok) throw std::runtime_error("Could not protect a secret.");
  return kSealedPrefix + Base64Encode(out);
}

std::optional<std::string> OpenSecret(const std::string& stored) {
  if (!IsSealedSecret(stored)) return stored;
  auto bytes = Base64Decode(stored.substr(std::string(kSealedPrefix).size()));
  auto key = ReadKey(SecretKeyPath());
  if (!bytes || !key || bytes->size() < kNonceSize + kTagSize) return std::nullopt;
  size_t cipher_size = bytes->size() - kNonceSize - kTagSize;
  std::string plain(cipher_size, '\0');
  TCipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(),
                                      bytes->data()) == 1;
  ok = ok && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                               bytes->data() + kNonceSize, static_cast<int>(cipher_size)) == 1;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                                 bytes->data() + kNonceSize + cipher_size) == 1;
  int final_len = 0;
  ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len,
                                 &final_len) == 1;
  if (!ok) return std::nullopt;
  return plain;
}

}  // namespace tavora
