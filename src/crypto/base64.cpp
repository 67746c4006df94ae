/*
 * Standard padded Base64 through OpenSSL's block functions, with output buffers sized from the
 * input length and cut to the real length afterwards.
 */
#include "crypto/base64.h"

#include <openssl/evp.h>

namespace tavora {

std::string Base64Encode(std::string_view bytes) {
  // Four characters per started group of three bytes, plus one for the terminating zero
  // EVP_EncodeBlock writes: 5 bytes give 8 + 1.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes, so each closing '=' drops one: "QQ==" gives n =
  // 3, then 1 byte.
  size_t padding = (text.back() == '=') + (text.size() > 1 && text[text.size() - 2] == '=');
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

}  // namespace tavora
