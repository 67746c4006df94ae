// The cipher of protected secrets: AES-256-GCM values written as
// "enc:v1:" + base64(nonce(12) | ciphertext | tag(16)). Where the 32-byte key lives is the
// platform's concern (platform/secret_box.h). Pure apart from the random nonce; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavora {

extern const char* const kSealedPrefix;  // "enc:v1:"
constexpr size_t kSealKeyBytes = 32;

// True when the text carries the sealed-value prefix.
bool IsSealedSecret(std::string_view text);

// Seals plain under the 32-byte key with a fresh random nonce. Raises std::runtime_error for a
// key of another size or when the cipher fails.
std::string SealWithKey(std::string_view key, std::string_view plain);

// The plain text of a sealed value; nullopt when the text lacks the prefix, is damaged, or was
// sealed under another key.
std::optional<std::string> OpenWithKey(std::string_view key, std::string_view sealed);

}  // namespace tavora
