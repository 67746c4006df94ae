#include "suite/access/pin_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

#include "common/text.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

// Fixed in every installation, so a PIN hash moves with a backup to another PC.
constexpr const char* kPinSchemeLabel = "TAVORA_PIN1|";
constexpr const char* kStretchedPrefix = "pbkdf2-sha256$";
// Every check runs under the manager lock that each request's gate also takes, so one hash is
// kept to a few tens of milliseconds. The count is stored with each hash, so it can grow.
constexpr int kIterations = 100000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;
constexpr int kMaxIterations = 10000000;  // refuses absurd counts from a hand-edited file

std::string PinInput(std::string_view app_slug, std::string_view user_id, std::string_view pin) {
  return std::string(kPinSchemeLabel) + std::string(app_slug) + "|" + Trim(user_id) + "|" +
         Trim(pin);
}

std::string Hex(const unsigned char* bytes, size_t size) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

bool Unhex(std::string_view hex, std::vector<unsigned char>& out) {
  if (hex.empty() || hex.size() % 2) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = nibble(hex[i]), low = nibble(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<unsigned char>(high * 16 + low));
  }
  return true;
}

std::vector<unsigned char> Stretch(const std::string& input, const std::vector<unsigned char>& salt,
                                   int iterations, size_t key_bytes) {
  std::vector<unsigned char> key(key_bytes);
  if (PKCS5_PBKDF2_HMAC(input.data(), static_cast<int>(input.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(key.size()), key.data()) != 1)
    throw std::runtime_error("PIN hashing failed.");
  return key;
}

bool SameBytes(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// "<iterations>$<salt hex>$<key hex>" after the prefix.
bool StretchedMatches(std::string_view fields, const std::string& input) {
  size_t first = fields.find('$');
  size_t second = first == std::string_view::npos ? first : fields.find('$', first + 1);
  if (second == std::string_view::npos) return false;
  long long iterations = ParseIntOr(fields.substr(0, first), 0);
  std::vector<unsigned char> salt, key;
  if (iterations < 1 || iterations > kMaxIterations ||
      !Unhex(fields.substr(first + 1, second - first - 1), salt) ||
      !Unhex(fields.substr(second + 1), key) || key.size() < 16 || key.size() > 64)
    return false;
  std::vector<unsigned char> computed =
      Stretch(input, salt, static_cast<int>(iterations), key.size());
  return key.size() == computed.size() &&
         CRYPTO_memcmp(key.data(), computed.data(), key.size()) == 0;
}

}  // namespace

std::string PinHash(std::string_view app_slug, std::string_view user_id, std::string_view pin) {
  if (Trim(pin).empty()) return "";
  return Sha256Hex(PinInput(app_slug, user_id, pin));
}

std::string StorablePinHash(std::string_view app_slug, std::string_view user_id,
                            std::string_view pin) {
  if (Trim(pin).empty()) return "";
  std::vector<unsigned char> salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    throw std::runtime_error("The random generator is not available.");
  std::vector<unsigned char> key =
      Stretch(PinInput(app_slug, user_id, pin), salt, kIterations, kKeyBytes);
  return std::string(kStretchedPrefix) + std::to_string(kIterations) + "$" +
         Hex(salt.data(), salt.size()) + "$" + Hex(key.data(), key.size());
}

bool IsPlainPinHash(std::string_view stored) {
  std::string trimmed = Trim(stored);
  return !trimmed.empty() && !StartsWith(trimmed, kStretchedPrefix);
}

bool PinMatches(std::string_view app_slug, std::string_view user_id, std::string_view stored,
                std::string_view pin) {
  std::string trimmed = Trim(stored);
  if (trimmed.empty() || Trim(pin).empty()) return false;
  if (StartsWith(trimmed, kStretchedPrefix))
    return StretchedMatches(
        std::string_view(trimmed).substr(std::string_view(kStretchedPrefix).size()),
        PinInput(app_slug, user_id, pin));
  return SameBytes(LowerAscii(trimmed), PinHash(app_slug, user_id, pin));
}

}  // namespace tavora
