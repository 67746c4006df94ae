// The background update check: asks the vendor for the update manifest, refreshes the
// interface shell when a signed newer one is offered, and downloads and prepares a signed newer
// program for the next restart. Status words: "up_to_date", "checking", "downloading",
// "ready_to_restart", "offline".
#pragma once

#include <string>
#include <string_view>

namespace tavora {

class TTavoraManager;

// The labels that open the signed texts; a signature made for one kind of file never fits the
// other.
inline constexpr const char* kShellSignatureLabel = "TVRSHELL1|";
inline constexpr const char* kBinarySignatureLabel = "TVRBINARY1|";

// "TVRSHELL1|" + the lower-case hash.
std::string ShellSignedText(std::string_view sha256_hex);
// "TVRBINARY1|" + slug + "|" + platform + "|" + version + "|" + the lower-case hash.
std::string BinarySignedText(std::string_view slug, std::string_view platform,
                             std::string_view version, std::string_view sha256_hex);

// One check. Makes no request while an update waits for its restart. Network calls are made
// outside the manager lock.
void UpdateCheck(TTavoraManager& manager);

}  // namespace tavora
