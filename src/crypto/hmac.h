// HMAC-SHA256 (OpenSSL). Pure, thread-safe.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tavora {

// The 32-byte HMAC-SHA256 of data under key (any key length).
std::string HmacSha256(std::string_view key, std::string_view data);

// Incremental HMAC-SHA256 for messages that arrive in pieces (backup containers on disk).
class THmacSha256 {
 public:
  explicit THmacSha256(std::string_view key);
  ~THmacSha256();
  THmacSha256(const THmacSha256&) = delete;
  THmacSha256& operator=(const THmacSha256&) = delete;

  void Add(std::string_view bytes);
  // The 32-byte tag; the object is spent afterwards.
  std::string Finish();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// Compares two byte strings in time that does not depend on where they differ.
bool SameBytesConstantTime(std::string_view a, std::string_view b);

}  // namespace tavora
