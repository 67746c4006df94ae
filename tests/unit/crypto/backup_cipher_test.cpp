// The backup container. The vectors were computed with Python's hashlib, hmac and base64 from
// the construction as written down, not with this code: files sealed by another installation
// must open here and ours there.
#include "crypto/backup_cipher.h"

#include <gtest/gtest.h>

#include "crypto/base64.h"
#include "crypto/hex.h"
#include "crypto/random.h"

namespace tavora {
namespace {

const std::string kPassword = "salon-pass";
const std::string kArchive = "{\"magic\":\"TAVORA_BACKUP_ARCHIVE_V1\",\"files\":[]} caf\xc3\xa9";
// The salt and IV are fixed so the sealed text can be reproduced. kSealed holds, joined by bars,
// the tag, the salt in hex, the IV in hex, a 64-character MAC in hex and the Base64 data.
const std::string kSalt = *BytesFromHex("000102030405060708090a0b0c0d0e0f");
const std::string kIv = *BytesFromHex("101112131415161718191a1b1c1d1e1f");
const std::string kSealed =
    "TVRBKP1|000102030405060708090a0b0c0d0e0f|101112131415161718191a1b1c1d1e1f|"
    "5c64411bb6309252f3f3c7be7ebdc4a25c19e626222abe6302b0722ed340e771|"
    "nVyLoLRq8KI//po5V7AG3tU19CJ+4I7kfnaMBAEDaf71ccFh2GVn88hTZVeUyWCysleQ4fE=";

// SealBackupWith takes the salt and IV from the caller, which lets its output be compared with the
// pinned container byte for byte.
TEST(BackupCipherTest, SealsTheFixedVectorByteForByte) {
  EXPECT_EQ(SealBackupWith(kArchive, kPassword, kSalt, kIv), kSealed);
}

// DeriveBackupKeys gives separate encryption and MAC keys from one password and salt; both must
// match the pinned values for containers to move between installations.
TEST(BackupCipherTest, DerivesTheKeysOfOtherInstallations) {
  TBackupKeys keys = DeriveBackupKeys(kPassword, kSalt);
  EXPECT_EQ(HexLower(keys.enc_key),
            "c09b5ce1d6fc13296e0f5e85d6ded9b7cac8b5fb02d3a8b5613c54b55697f188");
  EXPECT_EQ(HexLower(keys.mac_key),
            "4b80a892a2f65aa7c673234e8276fb45c3b63572e862456ff76e80695e1bdb45");
}

// XOR over zeros exposes the keystream itself. 33 bytes take all of a 32-byte first block and one
// byte of a second block, and empty input gives empty output.
TEST(BackupCipherTest, KeystreamOf33BytesUsesTwoBlocksTheSecondForOneByte) {
  std::string zeros(33, '\0');
  EXPECT_EQ(HexLower(KeystreamXor(std::string(32, '\x11'), std::string(16, '\x22'), zeros)),
            "0dc8bc8e2fed36e48efd948f3ab2f9d398d6d7e9c4f796ddc8fb9f24fe4cab1947");
  EXPECT_EQ(KeystreamXor(std::string(32, '\x11'), std::string(16, '\x22'), ""), "");
}

// KeystreamXorInPlace is told the offset of its piece, so pieces cut at any of these points must
// match the whole result. Applying the XOR twice restores the data.
TEST(BackupCipherTest, KeystreamIsTheSameWholeOnWorkerThreadsOrInPiecesAtAnyOffset) {
  std::string key = RandomBytes(32), iv = RandomBytes(16);
  std::string data = RandomBytes(5 * 1024 * 1024 + 7);  // large enough for the worker threads
  std::string whole = KeystreamXor(key, iv, data);
  std::string pieces = data;
  size_t cuts[] = {0, 1, 33, 70001, 2 * 1024 * 1024 + 5, pieces.size()};
  for (size_t i = 0; i + 1 < std::size(cuts); ++i)
    KeystreamXorInPlace(key, iv, cuts[i], pieces.data() + cuts[i], cuts[i + 1] - cuts[i]);
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(KeystreamXor(key, iv, whole), data);
}

TEST(BackupCipherTest, OpensTheVectorAndEveryFormTheReadersAccept) {
  std::string upper_mac = kSealed;
  // Positions 74 to 137 are the MAC field: 8 characters for the tag and bar, then 33 each for the
  // salt and IV with their bars, then 64 hex characters.
  for (size_t i = 74; i < 138; ++i) upper_mac[i] = static_cast<char>(std::toupper(upper_mac[i]));
  // Surrounding whitespace and an upper-case MAC are both accepted.
  for (const std::string& text : {kSealed, " " + kSealed + "\r\n", upper_mac}) {
    TOpenedBackup opened = OpenBackup(text, kPassword);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.text, kArchive);
  }
}

// SealBackup picks a fresh salt and IV each time, so the two containers differ yet both open with
// the password.
TEST(BackupCipherTest, SealingTwiceGivesTwoContainersThatBothOpen) {
  std::string first = SealBackup(kArchive, kPassword), second = SealBackup(kArchive, kPassword);
  EXPECT_NE(first, second);
  EXPECT_EQ(OpenBackup(first, kPassword).text, kArchive);
  EXPECT_EQ(OpenBackup(second, kPassword).text, kArchive);
}

// With no data the Base64 field is empty, so the container ends at its last bar.
TEST(BackupCipherTest, AnEmptyArchiveSealsToAnEmptyDataField) {
  std::string sealed = SealBackup("", kPassword);
  EXPECT_EQ(sealed.back(), '|');
  TOpenedBackup opened = OpenBackup(sealed, kPassword);
  EXPECT_TRUE(opened.ok);
  EXPECT_EQ(opened.text, "");
}

// The checks run as tag, field count, field shape, then MAC. A wrong password, altered data and
// truncated data all fail the MAC and give kWrongPasswordMessage. Every failure leaves the text
// empty.
TEST(BackupCipherTest, OpenRefusesInTheOrderOfItsChecks) {
  std::string changed_data = kSealed;
  // Five characters past the last bar lies inside the data. Swapping A and B keeps it valid
  // Base64, so the change passes decoding and is caught only by the MAC.
  size_t at = kSealed.rfind('|') + 5;
  changed_data[at] = changed_data[at] == 'A' ? 'B' : 'A';  // stays valid Base64
  std::string without_third_bar = kSealed;
  without_third_bar[kSealed.rfind('|')] = 'A';
  struct TCase {
    const char* what;
    std::string text;
    std::string password;
    const char* error;
  } cases[] = {
      {"lower-case tag", "tvrbkp1|" + kSealed.substr(8), kPassword, kNotABackupMessage},
      {"empty text", "", kPassword, kNotABackupMessage},
      {"two bars after the tag", kSealed.substr(0, kSealed.rfind('|')), kPassword,
       kIncompleteMessage},
      {"third bar gone from a long text", without_third_bar, kPassword, kIncompleteMessage},
      {"31-character salt", "TVRBKP1|" + kSealed.substr(9), kPassword, kDamagedMessage},
      {"34-character salt", "TVRBKP1|00" + kSealed.substr(8), kPassword, kDamagedMessage},
      {"salt not hex", "TVRBKP1|z" + kSealed.substr(9), kPassword, kDamagedMessage},
      {"data not Base64", kSealed.substr(0, kSealed.rfind('|') + 1) + "A", kPassword,
       kDamagedMessage},
      {"wrong password", kSealed, "salon-pas", kWrongPasswordMessage},
      {"one data character changed", changed_data, kPassword, kWrongPasswordMessage},
      {"truncated data", kSealed.substr(0, kSealed.size() - 4), kPassword, kWrongPasswordMessage},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TOpenedBackup opened = OpenBackup(c.text, c.password);
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.error, c.error);
    EXPECT_EQ(opened.text, "");
  }
}

// Hex decoding accepts either case and refuses empty, odd-length or non-hex text. Base64 decoding
// skips CR, LF and spaces, treats blank input as empty data, and refuses incomplete groups or
// misplaced padding.
TEST(BackupCipherTest, CodecsFollowTheContainerRules) {
  EXPECT_EQ(HexEncode("\x01\xab"), "01ab");
  EXPECT_EQ(HexDecode("01AB"), std::string("\x01\xab"));
  for (const char* bad : {"", "abc", "0g"}) EXPECT_FALSE(HexDecode(bad)) << bad;
  EXPECT_EQ(Base64DecodeSkipping("aGVs\r\nbG8= "), "hello");
  EXPECT_EQ(Base64DecodeSkipping(""), "");
  EXPECT_EQ(Base64DecodeSkipping(" \r\n"), "");
  for (const char* bad : {"aGVsb", "aG=s", "a==="}) EXPECT_FALSE(Base64DecodeSkipping(bad)) << bad;
}

// Both sides are trimmed and lower-cased, and only a full 64-character match counts, so equal
// 63-character or empty inputs give false.
TEST(BackupCipherTest, HexEqualConstantTimeComparesTrimmedLowerCased64Characters) {
  std::string mac(64, 'a');
  struct TCase {
    std::string a, b;
    bool equal;
  } cases[] = {
      {mac, mac, true},
      {" " + mac + "\n", std::string(64, 'A'), true},
      {mac, std::string(63, 'a') + "b", false},
      {mac.substr(1), mac.substr(1), false},
      {"", "", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(HexEqualConstantTime(c.a, c.b), c.equal) << c.a;
}

}  // namespace
}  // namespace tavora
