// Staff PIN hashing.
//
// Two stored forms are understood:
//  - the salted key-stretched form that new PINs get:
//      "pbkdf2-sha256$<iterations>$<32 hex salt>$<64 hex key>"
//    (PBKDF2-HMAC-SHA256 over the PinHash input text, with a random salt per PIN);
//  - the plain 64-hex form of PinHash, which configurations and backups written earlier hold.
//    It is still accepted when checking a PIN, and replaced by the stretched form at the next
//    successful sign-in.
// All functions are pure (apart from the random salt and the settable work factor) and
// thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace tavora {

// Lower-case hex SHA-256 of "TAVORA_PIN1|" + slug + "|" + trimmed user id + "|" + trimmed PIN;
// empty when the trimmed PIN is empty. Any non-blank text is hashed (no length or digit check).
std::string PinHash(std::string_view app_slug, std::string_view user_id, std::string_view pin);

// The PBKDF2 iteration count StorablePinHash gives new PINs: kDefaultPinIterations unless set.
// Checking a PIN always uses the count stored with its hash, so changing this never locks out a
// PIN hashed before. The tests lower it, since they hash hundreds of PINs (slower still under
// the sanitizers) and what they check does not depend on the count.
constexpr int kDefaultPinIterations = 100000;
int PinIterations();
// Raises std::invalid_argument for a count below 1 or above what a check would accept.
void SetPinIterations(int iterations);

// The stretched form of a new PIN, with a fresh random salt; empty when the trimmed PIN is empty.
// Raises std::runtime_error when the random generator fails.
std::string StorablePinHash(std::string_view app_slug, std::string_view user_id,
                            std::string_view pin);

// Whether pin is the PIN behind the stored hash (either form). A blank stored hash or a blank
// PIN never matches; a stretched form that does not parse never matches.
bool PinMatches(std::string_view app_slug, std::string_view user_id, std::string_view stored,
                std::string_view pin);

// True for a non-blank stored hash in the plain PinHash form.
bool IsPlainPinHash(std::string_view stored);

}  // namespace tavora
