/*
 * Stateless text, environment and file helpers shared by the suite, plus a check that refuses
 * request members over their length limits. No helper keeps state between calls. Failures come
 * back as empty strings or no value rather than as errors.
 */
#include "suite/suite_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/text.h"
#include "http/refusal.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"

namespace tavora {
namespace {

// Fixed label in front of the machine-id text; the same in every installation.
constexpr const char* kHardwareIdLabel = "TAVORA_HW|";

}  // namespace

std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string PlatformName() { return "linux64"; }

std::string MaskSecret(std::string_view text) {
  std::string value = Trim(text);
  if (value.empty()) return {};
  // Short secrets are fully hidden; a longer one keeps five leading and four trailing characters,
  // so "sk_live_abcdef1234" becomes "sk_li...1234".
  if (value.size() <= 8) return "********";
  return value.substr(0, 5) + "..." + value.substr(value.size() - 4);
}

std::string UrlEncode(std::string_view text) {
  std::string out;
  // Each byte outside the letters, digits and -._~ becomes '%' plus its one byte in upper-case
  // hex, so a space gives %20.
  for (char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += HexUpper(std::string_view(&c, 1));
    }
  }
  return out;
}

std::string XmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string NormalizePhone254(std::string_view text) {
  std::string d = DigitsOnly(text);
  // Examples: "0712345678" and "254712345678" and "712345678" all give "+254712345678"; any other
  // digits get only a '+'; no digits give an empty string.
  if (d.size() == 10 && d[0] == '0') return "+254" + d.substr(1);
  if (d.size() == 12 && StartsWith(d, "254")) return "+" + d;
  if (d.size() == 9 && (d[0] == '7' || d[0] == '1')) return "+254" + d;
  return d.empty() ? std::string() : "+" + d;
}

std::string FileSha256(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  TSha256 hash;
  char chunk[64 * 1024];
  // The last partial chunk makes read fail but leaves gcount above zero, so it is still hashed;
  // the loop ends once nothing more was read.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
    hash.Add(std::string_view(chunk, static_cast<size_t>(file.gcount())));
  // A read error gives an empty string, like a file that cannot be opened.
  if (file.bad()) return {};
  return HexLower(hash.Finish());
}

std::string TrimTrailingSlash(std::string_view text) {
  std::string value = Trim(text);
  // Only one trailing slash or backslash is dropped.
  if (!value.empty() && (value.back() == '/' || value.back() == '\\')) value.pop_back();
  return value;
}

std::string ComputeMachineId(const std::string& base_dir) {
  // Unset variables read as empty, but the separators keep each field in its place; the id is TVM-
  // followed by the hash's first 12 hex digits in upper case.
  std::string names = EnvText("COMPUTERNAME") + "|" + EnvText("HOSTNAME") + "|" +
                      EnvText("USER") + "|" + EnvText("USERNAME") + "|" + base_dir;
  return "TVM-" + UpperAscii(Sha256Hex(kHardwareIdLabel + names).substr(0, 12));
}

std::optional<TApiReply> RefuseOverlongMembers(const Json& body,
                                               std::initializer_list<TMemberLimit> limits) {
  if (!body.is_object()) return std::nullopt;
  for (const TMemberLimit& limit : limits) {
    auto found = body.find(limit.member);
    if (found == body.end()) continue;
    std::string text;
    // Strings are measured as they are and objects as compact JSON; members of any other type are
    // not checked.
    if (found->is_string())
      text = found->get<std::string>();
    else if (found->is_object())
      text = CompactJson(*found);
    else
      continue;
    // The first overlong member, in the order of limits, stops the check.
    if (auto overlong = OverlongText({{limit.field, text, limit.max_chars}}))
      return RefusalAnswer({TRefusalKind::Unprocessable, *overlong});
  }
  return std::nullopt;
}

}  // namespace tavora
