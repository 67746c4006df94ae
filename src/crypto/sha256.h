// SHA-256 (OpenSSL). Thread-safe: each call or TSha256 object has its own state.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tavora {

// Incremental SHA-256 for data that arrives in pieces (files).
class TSha256 {
 public:
  TSha256();
  ~TSha256();
  TSha256(const TSha256&) = delete;
  TSha256& operator=(const TSha256&) = delete;

  void Add(std::string_view bytes);
  // The 32-byte digest; the object is spent afterwards.
  std::string Finish();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// The 32-byte digest of the bytes.
std::string Sha256(std::string_view bytes);
// Lower-case hexadecimal SHA-256 of the text's bytes (64 characters).
std::string Sha256Hex(std::string_view text);

}  // namespace tavora
