// The staff session table: token -> user id, in memory only. Thread-safe: the request gate looks
// sessions up without any other lock.
//
// A session ends once it has been idle longer than the limit its caller gives (the access
// configuration's auto-lock time), and the table holds at most kMaxSessions entries: issuing
// one more drops the session idle longest. An ended session is gone, so it reads exactly like a
// token that was never issued.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavora {

class TSessionTable {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr size_t kMaxSessions = 200;

  // Replaces the clock (tests move time forward instead of sleeping).
  void SetClock(TClock clock);

  // Adds token = user id, used now.
  void Add(std::string token, std::string user_id);
  // The user id of a live session (token compared ignoring case), marking it used now; nullopt
  // when unknown or idle longer than idle_limit (the session then ends).
  std::optional<std::string> Use(std::string_view token, std::chrono::seconds idle_limit);
  // Removes the token's entry, when present.
  void Remove(std::string_view token);

  size_t size() const;
  bool empty() const { return size() == 0; }

 private:
  struct TSession {
    std::string token;
    std::string user_id;
    std::chrono::steady_clock::time_point last_used;
  };
  mutable std::mutex lock_;  // guards both below
  TClock clock_ = [] { return std::chrono::steady_clock::now(); };
  std::vector<TSession> sessions_;
};

}  // namespace tavora
