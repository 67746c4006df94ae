/*
 * Keeps staff sessions in a vector guarded by one mutex, each entry holding its token, user id and
 * last-use time from a replaceable clock. Add makes room at the cap by dropping the least recently
 * used entry. Use looks a token up and ends the session when it has been idle too long. Remove
 * drops every entry that matches the token.
 */
#include "suite/session_table.h"

#include <algorithm>

#include "common/text.h"

namespace tavora {
namespace {

// Tokens compare without regard to ASCII letter case, like ids and user names.
bool SameToken(std::string_view a, std::string_view b) {
  // The size test is a cheap early exit before both sides are lower-cased.
  return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

}  // namespace

void TSessionTable::SetClock(TClock clock) {
  std::lock_guard<std::mutex> guard(lock_);
  clock_ = std::move(clock);
}

size_t TSessionTable::size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return sessions_.size();
}

void TSessionTable::Add(std::string token, std::string user_id) {
  std::lock_guard<std::mutex> guard(lock_);
  // At 200 entries, the one with the oldest last use is erased first, so the table never grows
  // past the cap.
  if (sessions_.size() >= kMaxSessions) {
    auto idlest = std::min_element(
        sessions_.begin(), sessions_.end(),
        [](const TSession& a, const TSession& b) { return a.last_used < b.last_used; });
    sessions_.erase(idlest);
  }
  sessions_.push_back({std::move(token), std::move(user_id), clock_()});
}

std::optional<std::string> TSessionTable::Use(std::string_view token,
                                              std::chrono::seconds idle_limit) {
  std::lock_guard<std::mutex> guard(lock_);
  auto entry = std::find_if(sessions_.begin(), sessions_.end(), [&](const TSession& session) {
    return SameToken(session.token, token);
  });
  if (entry == sessions_.end()) return std::nullopt;
  const auto now = clock_();
  // An idle time exactly at the limit still counts as live; only a longer one ends the session.
  if (now - entry->last_used > idle_limit) {
    sessions_.erase(entry);
    return std::nullopt;
  }
  entry->last_used = now;
  return entry->user_id;
}

void TSessionTable::Remove(std::string_view token) {
  std::lock_guard<std::mutex> guard(lock_);
  // Every matching entry is removed, duplicates included.
  std::erase_if(sessions_,
                [&](const TSession& session) { return SameToken(session.token, token); });
}

}  // namespace tavora
