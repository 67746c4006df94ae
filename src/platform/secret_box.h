// Per-user protection of secrets kept in the data-folder stores.
//
// Values are sealed by the cipher of crypto/sealed_value.h under a 32-byte key of the signed-in
// user, kept in $XDG_CONFIG_HOME/tavora/secret.key (default ~/.config/tavora/secret.key, mode
// 0600), outside the data folder, so a copied data folder carries no usable secret. This file
// owns only where the key lives and how it is made. Thread-safe.
#pragma once

#include <optional>
#include <string>

#include "crypto/sealed_value.h"  // IsSealedSecret, kSealedPrefix

namespace tavora {

// Seals a value; the key file is created on first use. Raises std::runtime_error when the key
// cannot be created or read.
std::string SealSecret(const std::string& plain);

// Opens a stored value. A text without the prefix is a plain value and comes back unchanged.
// nullopt when a sealed value cannot be opened (other user's key, damaged text, no key).
std::optional<std::string> OpenSecret(const std::string& stored);

// Path of the key file for the current environment.
std::string SecretKeyPath();

}  // namespace tavora
