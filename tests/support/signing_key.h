// An RSA key pair made for one test run (never stored): signs texts the way the vendor signs
// update files, and gives the public half as PEM for deployment.json.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tavora::testing {

class TSigningKey {
 public:
  explicit TSigningKey(int bits = 2048);
  ~TSigningKey();
  TSigningKey(const TSigningKey&) = delete;
  TSigningKey& operator=(const TSigningKey&) = delete;

  std::string PublicPem() const;
  // RSA PKCS #1 v1.5 over SHA-256 of the text, as lower-case hex.
  std::string SignHex(std::string_view text) const;

 private:
  struct TKey;
  std::unique_ptr<TKey> key_;
};

}  // namespace tavora::testing
