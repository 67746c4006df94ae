#include "suite/access/pin_hash.h"

#include <atomic>
#include <stdexcept>

#include "common/text.h"
#include "crypto/hex.h"
#include "crypto/hmac.h"
#include "crypto/pbkdf2.h"
#include "crypto/random.h"
#include "crypto/sha256.h"

namespace tavora {
namespace {

// Fixed in every installation, so a PIN hash moves with a backup to another PC.
constexpr const char* kPinSchemeLabel = "TAVORA_PIN1|";
constexpr const char* kStretchedPrefix = "pbkdf2-sha256$";
// Checks run outside the manager lock, but every sign-in still waits for one hash, so the default
// count keeps it to a few tens of milliseconds. The count is stored with each hash, so it can grow.
std::atomic<int> new_pin_iterations{kDefaultPinIterations};
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;
constexpr int kMaxIterations = 10000000;  // refuses absurd counts from a hand-edited file

std::string PinInput(std::string_view app_slug, std::string_view user_id, std::string_view pin) {
  return std::string(kPinSchemeLabel) + std::string(app_slug) + "|" + Trim(user_id) + "|" +
         Trim(pin);
}

// "<iterations>$<salt hex>$<key hex>" after the prefix.
bool StretchedMatches(std::string_view fields, const std::string& input) {
  size_t first = fields.find('$');
  size_t second = first == std::string_view::npos ? first : fields.find('$', first + 1);
  if (second == std::string_view::npos) return false;
  long long iterations = ParseIntOr(fields.substr(0, first), 0);
  auto salt = BytesFromHex(fields.substr(first + 1, second - first - 1));
  auto key = BytesFromHex(fields.substr(second + 1));
  if (iterations < 1 || iterations > kMaxIterations || !salt || !key || key->size() < 16 ||
      key->size() > 64)
    return false;
  return SameBytesConstantTime(
      *key, Pbkdf2HmacSha256(input, *salt, static_cast<int>(iterations), key->size()));
}

}  // namespace

int PinIterations() { return new_pin_iterations.load(std::memory_order_relaxed); }

void SetPinIterations(int iterations) {
  if (iterations < 1 || iterations > kMaxIterations)
    throw std::invalid_argument("PIN iteration count out of range");
  new_pin_iterations.store(iterations, std::memory_order_relaxed);
}

std::string PinHash(std::string_view app_slug, std::string_view user_id, std::string_view pin) {
  if (Trim(pin).empty()) return "";
  return Sha256Hex(PinInput(app_slug, user_id, pin));
}

std::string StorablePinHash(std::string_view app_slug, std::string_view user_id,
                            std::string_view pin) {
  if (Trim(pin).empty()) return "";
  std::string salt = RandomBytes(kSaltBytes);
  const int iterations = PinIterations();
  std::string key = Pbkdf2HmacSha256(PinInput(app_slug, user_id, pin), salt, iterations, kKeyBytes);
  return std::string(kStretchedPrefix) + std::to_string(iterations) + "$" + HexLower(salt) + "$" +
         HexLower(key);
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
  return SameBytesConstantTime(LowerAscii(trimmed), PinHash(app_slug, user_id, pin));
}

}  // namespace tavora
