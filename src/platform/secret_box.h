// Per-user protection of secrets kept in the data-folder stores.
//
// Values are sealed with AES-256-GCM under a 32-byte key of the signed-in user, kept in
// $XDG_CONFIG_HOME/tavora/secret.key (default ~/.config/tavora/secret.key, mode 0600), outside
// the data folder, so a copied data folder carries no usable secret. Sealed values read
// "enc:v1:" + base64(nonce(12) | ciphertext | tag(16)). Thread-safe.
#pragma once

#include <optional>
#include <string>

namespace tavora {

extern const char* const kSealedPrefix;  // "enc:v1:"

// True when the text carries the sealed-value prefix.
bool IsSealedSecret(const std::string& text);

// Seals a value; the key file is created on first use. Raises std::runtime_error when the key
// cannot be created or read.
std::string SealSecret(const std::string& plain);

// Opens a stored value. A text without the prefix is a plain value and comes back unchanged.
// nullopt when a sealed value cannot be opened (other user's key, damaged text, no key).
std::optional<std::string> OpenSecret(const std::string& stored);

// Path of the key file for the current environment.
std::string SecretKeyPath();

}  // namespace tavora
