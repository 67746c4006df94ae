// The background update check: asks the vendor for the update manifest, refreshes the
// interface shell when a signed newer one is offered, and downloads and prepares a signed newer
// program for the next restart. Status words: "up_to_date", "checking", "downloading",
// "ready_to_restart", "offline".
#pragma once

#include <string>
#include <string_view>

#include "suite/messaging/notifications.h"

namespace tavora {

class TOutboundClient;
class TUpdateState;
struct TDeploymentSettings;
struct TShopIdentity;

// What the check uses; references to the manager's services, which outlive it.
struct TUpdateCheckServices {
  const TShopIdentity& shop;              // the slug the vendor knows; the program's folders
  const TDeploymentSettings& deployment;  // the vendor address and the update signing key
  TOutboundClient& outbound;
  TUpdateState& state;
  TNotifier notifier;  // tells the user an update is ready
};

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
// holding no lock.
void UpdateCheck(const TUpdateCheckServices& update);

}  // namespace tavora
