#include "suite/access/sessions.h"

#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

#include "common/text.h"
#include "suite/access/rbac_config.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

constexpr const char* kTokenPrefix = "TVRSESS-";
constexpr int kTokenRandomBytes = 12;  // 96 bits, 24 hex digits

std::string RandomUpperHex(int bytes) {
  unsigned char buffer[32];
  if (bytes > static_cast<int>(sizeof buffer) || RAND_bytes(buffer, bytes) != 1)
    throw std::runtime_error("The random generator is not available.");
  static const char* const kDigits = "0123456789ABCDEF";
  std::string hex;
  for (int i = 0; i < bytes; ++i) {
    hex += kDigits[buffer[i] >> 4];
    hex += kDigits[buffer[i] & 15];
  }
  return hex;
}

}  // namespace

const Json* SessionUser(const TTavoraManager& manager, const Json& config, std::string_view token) {
  std::string wanted = Trim(token);
  if (wanted.empty()) return nullptr;
  auto entry =
      std::find_if(manager.Sessions.begin(), manager.Sessions.end(),
                   [&](const auto& session) { return SameIgnoringCase(session.first, wanted); });
  if (entry == manager.Sessions.end() || entry->second.empty()) return nullptr;
  const Json* user = FindUser(config, entry->second);
  return user && IsActiveUser(*user) ? user : nullptr;
}

std::string IssueSessionToken(TTavoraManager& manager, const Json& user) {
  std::string token = kTokenPrefix + RandomUpperHex(kTokenRandomBytes);
  manager.Sessions.emplace_back(token, JsonTextOr(user, "id", ""));
  return token;
}

void EndSession(TTavoraManager& manager, std::string_view token) {
  std::string wanted = Trim(token);
  if (wanted.empty()) return;
  std::erase_if(manager.Sessions,
                [&](const auto& session) { return SameIgnoringCase(session.first, wanted); });
}

}  // namespace tavora
