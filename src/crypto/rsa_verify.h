// RSA signature checks (PKCS #1 v1.5 with SHA-256, OpenSSL) for files the vendor signs.
// Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace tavora {

// True only when public_key_pem holds an RSA public key of at least 2048 bits, signature_hex is
// exactly 512 hexadecimal characters (either case) and they verify over message. Every failure,
// a key that does not parse included, is false.
bool VerifyRsaSha256Hex(const std::string& public_key_pem, std::string_view message,
                        std::string_view signature_hex);

}  // namespace tavora
