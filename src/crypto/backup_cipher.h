// The backup container: a single ASCII line "TVRBKP1|salt|iv|mac|data" carrying a
// password-encrypted, authenticated backup archive. Containers sealed by one installation open
// on any other, so every byte of the construction is fixed here:
//   encryption key = SHA-256 chained 4097 times over label, password and salt
//   MAC key        = SHA-256(MAC label | encryption key | salt)
//   keystream      = SHA-256(key | iv | block index as 64-bit big-endian), 32 bytes a block
//   mac            = HMAC-SHA256(MAC key, "TVRBKP1|" | salt | iv | ciphertext), lower-case hex
// Pure functions apart from the random salt and IV; all thread-safe. Key derivation is slow by
// design: never call SealBackup or OpenBackup while holding a lock others wait for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavora {

inline constexpr std::string_view kContainerTag = "TVRBKP1|";
inline constexpr std::string_view kBackupEncLabel = "TVRBKP_ENC|";
inline constexpr std::string_view kBackupMacLabel = "TVRBKP_MAC|";
inline constexpr size_t kBackupSaltBytes = 16;
inline constexpr size_t kBackupIvBytes = 16;
inline constexpr size_t kContainerMacHexChars = 64;

// The refusals of OpenBackup, in the order its checks run.
inline constexpr const char* kNotABackupMessage = "This file is not a valid Tavora backup copy.";
inline constexpr const char* kIncompleteMessage = "This backup file appears incomplete.";
inline constexpr const char* kDamagedMessage = "This backup file appears damaged or incomplete.";
inline constexpr const char* kWrongPasswordMessage =
    "Incorrect backup password or damaged backup file.";

struct TBackupKeys {
  std::string enc_key;  // 32 bytes
  std::string mac_key;  // 32 bytes
};

struct TOpenedBackup {
  bool ok = false;
  std::string text;   // the archive text on success
  std::string error;  // one of the four messages above otherwise
};

// n bytes from OpenSSL's generator (raises std::runtime_error when it cannot deliver).
std::string SecureRandomBytes(size_t n);

TBackupKeys DeriveBackupKeys(std::string_view password, std::string_view salt);

// XORs data in place with the keystream, starting at byte offset (any offset: a stream may be
// enciphered piece by piece). Blocks are independent, so large buffers are split over worker
// threads.
void KeystreamXorInPlace(std::string_view key, std::string_view iv, uint64_t offset, char* data,
                         size_t size);
// The same operation on a copy; encrypts and decrypts.
std::string KeystreamXor(std::string_view key, std::string_view iv, std::string_view data);

// Lower-case hex HMAC-SHA256 over tag, salt, iv and ciphertext.
std::string ContainerMac(std::string_view mac_key, std::string_view salt, std::string_view iv,
                         std::string_view ciphertext);

// Hex: lower-case digits out; either case in. Decoding fails on empty text, odd length or a
// non-hex character.
std::string HexEncode(std::string_view bytes);
std::optional<std::string> HexDecode(std::string_view hex);
// Appends the Base64 of bytes to out without a temporary copy (large archives).
void AppendBase64(std::string& out, std::string_view bytes);
// Base64 of the container's data field: characters outside the alphabet (line breaks, spaces)
// are skipped, an empty text decodes to no bytes; any other decoder failure gives nullopt.
std::optional<std::string> Base64DecodeSkipping(std::string_view text);

// Trimmed, lower-cased, both exactly 64 characters, compared without stopping early.
bool HexEqualConstantTime(std::string_view a, std::string_view b);

// The archive text is taken by value and enciphered in place: callers that move it in keep one
// copy of a large archive fewer.
std::string SealBackup(std::string archive_text, std::string_view password);
// Seals with the given salt and IV (format vectors and other installations' files).
std::string SealBackupWith(std::string archive_text, std::string_view password,
                           std::string_view salt, std::string_view iv);
TOpenedBackup OpenBackup(std::string_view container, std::string_view password);

}  // namespace tavora
