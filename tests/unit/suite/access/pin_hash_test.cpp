/*
 * Fixes the two stored PIN forms and how they are checked. The plain form is a 64-hex-digit
 * SHA-256 of a labelled input built from the slug, the user id and the trimmed PIN. The stretched
 * form "pbkdf2-sha256$count$salt$key" is what StorablePinHash now makes, with a fresh salt each
 * time. PinMatches accepts either form, and a stretched hash carries its own count, so it still
 * checks after the current count changes. TScopedPinIterations sets the count for a scope so the
 * tests stay quick.
 */
#include "suite/access/pin_hash.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/scoped_pin_iterations.h"

namespace tavora {
namespace {

// Part of the hashed input: the same user and PIN under another slug gives a different hash.
constexpr const char* kSlug = "tavora-salon-spa";
// SHA-256 of "TAVORA_PIN1|tavora-salon-spa|usr-admin|2468".
constexpr const char* kPlainAdminHash =
    "f49bb65bf7459279138332f1c92ea625f63e72bb991c220bcc045bac47ff205b";

// Whitespace around both the user id and the PIN is trimmed before hashing. A blank PIN gives an
// empty string instead of a hash, and a PIN that is not digits is still hashed.
TEST(PinHashTest, PlainFormHashesTheLabelledTrimmedInput) {
  EXPECT_EQ(PinHash(kSlug, "usr-admin", "2468"), kPlainAdminHash);
  EXPECT_EQ(PinHash(kSlug, " usr-admin ", " 2468\t"), kPlainAdminHash);
  EXPECT_NE(PinHash("tavora-pos", "usr-admin", "2468"), kPlainAdminHash);
  EXPECT_NE(PinHash(kSlug, "usr-other", "2468"), kPlainAdminHash);
  EXPECT_EQ(PinHash(kSlug, "usr-admin", ""), "");
  EXPECT_EQ(PinHash(kSlug, "usr-admin", "   "), "");
  EXPECT_EQ(PinHash(kSlug, "usr-admin", "not digits").size(), 64u);
}

// With the count set to 1000, a stored hash is the 19-character prefix, 32 hex digits of salt, a
// separator and 64 hex digits of key: 19 + 32 + 1 + 64 = 116 characters.
TEST(PinHashTest, NewHashesAreSaltedAndStretched) {
  EXPECT_EQ(kDefaultPinIterations, 100000);  // what the program gives new PINs
  testing::TScopedPinIterations factor(1000);
  std::string first = StorablePinHash(kSlug, "usr-admin", "2468");
  std::string second = StorablePinHash(kSlug, "usr-admin", "2468");
  EXPECT_EQ(first.rfind("pbkdf2-sha256$1000$", 0), 0u) << first;
  EXPECT_EQ(first.size(), std::string("pbkdf2-sha256$1000$").size() + 32 + 1 + 64);
  EXPECT_NE(first, second);  // a fresh salt each time
  // A blank PIN gives no stretched hash either; IsPlainPinHash tells the forms apart and rejects
  // blanks.
  EXPECT_EQ(StorablePinHash(kSlug, "usr-admin", " "), "");
  EXPECT_FALSE(IsPlainPinHash(first));
  EXPECT_TRUE(IsPlainPinHash(kPlainAdminHash));
  EXPECT_FALSE(IsPlainPinHash("  "));
}

// Each hash carries its own count: one made before the work factor changed still checks after.
TEST(PinHashTest, AHashChecksWhateverTheCountOfNewHashesIsNow) {
  // Made at a count of 2 inside its own scope, then checked after the scope has set the count to
  // 3000.
  std::string low;
  {
    testing::TScopedPinIterations factor(2);
    low = StorablePinHash(kSlug, "usr-admin", "2468");
    EXPECT_EQ(low.rfind("pbkdf2-sha256$2$", 0), 0u) << low;
  }
  testing::TScopedPinIterations factor(3000);
  EXPECT_TRUE(PinMatches(kSlug, "usr-admin", low, "2468"));
  EXPECT_FALSE(PinMatches(kSlug, "usr-admin", low, "2469"));
  EXPECT_EQ(StorablePinHash(kSlug, "usr-admin", "2468").rfind("pbkdf2-sha256$3000$", 0), 0u);
  // Each bad count throws, and the count in force before the call (3000) stays unchanged.
  for (int out_of_range : {0, -1, 10000001}) {
    EXPECT_THROW(SetPinIterations(out_of_range), std::invalid_argument) << out_of_range;
    EXPECT_EQ(PinIterations(), 3000);
  }
}

TEST(PinHashTest, BothStoredFormsAreChecked) {
  // Made at whatever count is in force here, so this case also shows that PinMatches reads the
  // count from the string.
  const std::string stretched = StorablePinHash(kSlug, "usr-admin", "2468");
  // PBKDF2-HMAC-SHA256 of the same input with salt 00..0f and 1000 rounds.
  const std::string known =
      "pbkdf2-sha256$1000$000102030405060708090a0b0c0d0e0f$"
      "c99722a7386ce4a62f767a1b45033dde95f979fdd892dee9f8070fa7aa1ec0de";
  // The PIN is trimmed before checking, and the user id is part of the input, so another user's
  // hash never matches. The plain form is compared without regard to letter case. Malformed
  // stretched strings (no rounds, non-hex salt, a missing or short key) answer false rather than
  // throwing.
  struct {
    const char* name;
    std::string stored;
    const char* user_id;
    const char* pin;
    bool matches;
  } cases[] = {
      {"stretched, right PIN", stretched, "usr-admin", " 2468 ", true},
      {"stretched, wrong PIN", stretched, "usr-admin", "2469", false},
      {"stretched, another user's hash", stretched, "usr-val", "2468", false},
      {"stretched, known vector", known, "usr-admin", "2468", true},
      {"plain, right PIN", kPlainAdminHash, "usr-admin", "2468", true},
      {"plain in upper case", "F49BB65BF7459279138332F1C92EA625F63E72BB991C220BCC045BAC47FF205B",
       "usr-admin", "2468", true},
      {"plain, wrong PIN", kPlainAdminHash, "usr-admin", "1111", false},
      {"blank PIN", kPlainAdminHash, "usr-admin", " ", false},
      {"blank stored hash", "", "usr-admin", "2468", false},
      {"stretched, no rounds", "pbkdf2-sha256$0$00$00", "usr-admin", "2468", false},
      {"stretched, bad hex", "pbkdf2-sha256$1000$zz$c997", "usr-admin", "2468", false},
      {"stretched, missing key", "pbkdf2-sha256$1000$000102", "usr-admin", "2468", false},
      {"stretched, short key", "pbkdf2-sha256$1000$000102030405060708090a0b0c0d0e0f$c997",
       "usr-admin", "2468", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PinMatches(kSlug, c.user_id, c.stored, c.pin), c.matches);
  }
}

}  // namespace
}  // namespace tavora
