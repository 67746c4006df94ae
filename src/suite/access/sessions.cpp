#include "suite/access/sessions.h"

#include <algorithm>

#include "common/text.h"
#include "crypto/hex.h"
#include "crypto/random.h"
#include "suite/access/rbac_config.h"
#include "suite/access_service.h"

namespace tavora {
namespace {

constexpr const char* kTokenPrefix = "TVRSESS-";
constexpr size_t kTokenRandomBytes = 12;  // 96 bits, 24 hex digits
// With auto-lock off a session still ends after half a day without use.
constexpr std::chrono::hours kIdleLimitWithoutAutoLock{12};
// A hand-edited auto-lock time beyond a week is held to a week.
constexpr long long kLongestAutoLockMinutes = 7 * 24 * 60;

}  // namespace

std::chrono::seconds SessionIdleLimit(const Json& config) {
  long long minutes = JsonIntegerOr(config, "autoLockMinutes", 0);
  if (minutes <= 0) return kIdleLimitWithoutAutoLock;
  return std::chrono::minutes(std::min(minutes, kLongestAutoLockMinutes));
}

const Json* SessionUser(const TAccessService& access, const Json& config, std::string_view token) {
  std::string wanted = Trim(token);
  if (wanted.empty()) return nullptr;
  std::optional<std::string> user_id = access.Sessions().Use(wanted, SessionIdleLimit(config));
  if (!user_id || user_id->empty()) return nullptr;
  const Json* user = FindUser(config, *user_id);
  return user && IsActiveUser(*user) ? user : nullptr;
}

std::string IssueSessionToken(TAccessService& access, const Json& user) {
  std::string token = kTokenPrefix + HexUpper(RandomBytes(kTokenRandomBytes));
  access.Sessions().Add(token, JsonTextOr(user, "id", ""));
  return token;
}

void EndSession(TAccessService& access, std::string_view token) {
  std::string wanted = Trim(token);
  if (wanted.empty()) return;
  access.Sessions().Remove(wanted);
}

}  // namespace tavora
