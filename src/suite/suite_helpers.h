// Small text helpers shared by every suite feature. Pure functions of their arguments unless
// noted; all thread-safe.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_read.h"
#include "common/text.h"  // DigitsOnly, shared by the suite
#include "http/http_types.h"

#include "crypto/sha256.h"  // Sha256Hex, shared by the suite

namespace tavora {

// The program's own version, reported everywhere the suite names itself.
inline constexpr const char* kTavoraVersion = "1.2.0";

// The platform word that selects update binaries: "linux64" on this build.
std::string PlatformName();

// The environment variable's value as set, empty when unset.
std::string EnvText(const char* name);

// "********" for 1-8 characters; first 5 + "..." + last 4 beyond; empty for blank text.
std::string MaskSecret(std::string_view text);

// Percent-encodes every byte except A-Z a-z 0-9 - . _ ~ (upper-case hex digits).
std::string UrlEncode(std::string_view text);

// Replaces & < > " ' by their XML entities.
std::string XmlEscape(std::string_view text);

// International "+254" form of a Kenyan number; "+" and the digits for other numbers; empty
// when the text holds no digit.
std::string NormalizePhone254(std::string_view text);


// Lower-case hexadecimal SHA-256 of a file's bytes; empty when the file cannot be read.
std::string FileSha256(const std::string& path);

// Trims the text and removes one trailing '/' or '\'.
std::string TrimTrailingSlash(std::string_view text);

// "TVM-" + 12 upper-case hex digits from the computer and user names and the program folder
// (reads COMPUTERNAME, HOSTNAME, USER and USERNAME from the environment).
std::string ComputeMachineId(const std::string& base_dir);

// A text member of a request body that is kept, with the name the user knows it by.
struct TMemberLimit {
  const char* member;
  const char* field;
  size_t max_chars;
};

// The 422 answer "<field> is too long (at most <n> characters)." for the first listed member of
// body whose text (or, for an object, its compact JSON text) is above its limit; nullopt when
// all fit. Absent members and members of other types pass.
std::optional<TApiReply> RefuseOverlongMembers(const Json& body,
                                               std::initializer_list<TMemberLimit> limits);

}  // namespace tavora
