#include "suite/updates/update_check.h"

#include <cstdio>
#include <filesystem>

#include "common/text.h"
#include "crypto/rsa_verify.h"
#include "suite/feature_services.h"
#include "suite/messaging/notifications.h"
#include "suite/suite_helpers.h"
#include "suite/tavora_manager.h"
#include "suite/updates/apply_script.h"
#include "suite/updates/versions.h"

namespace tavora {
namespace {

std::string Member(const Json& manifest, const char* name) {
  return Trim(JsonTextOr(manifest, name, ""));
}

std::string LowerMember(const Json& manifest, const char* name) {
  return LowerAscii(Member(manifest, name));
}

void SetStatus(TTavoraManager& manager, const char* status) {
  manager.Updates().SetStatus(status);
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

std::string UpdatesFolder(const TTavoraManager& manager) {
  return manager.BaseDir() + "updates/";
}

std::string ManifestUrl(const TTavoraManager& manager) {
  return manager.ApiBase() + "/api/suite/" + manager.AppSlug() + "/update-manifest?os=" +
         PlatformName() + "&current=" + kTavoraVersion;
}

// The manifest object; a failed call or any other answer reads as null.
Json FetchManifest(TTavoraManager& manager) {
  THttpResult result = manager.Outbound().HttpJson("GET", ManifestUrl(manager), "");
  if (!result.ok) return nullptr;
  Json manifest = ParseJsonOrDiscarded(result.body);
  return manifest.is_object() ? manifest : Json(nullptr);
}

// Verified before any byte is fetched; the download must then match the signed hash.
void UpdateShell(TTavoraManager& manager, const Json& manifest) {
  std::string url = Member(manifest, "live_shell_url");
  std::string hash = LowerMember(manifest, "live_shell_sha256");
  std::string signature = Member(manifest, "live_shell_sig");
  if (url.empty() || hash.empty() || signature.empty()) return;
  if (!VerifyRsaSha256Hex(manager.Deployment().updateSigningPublicKey, ShellSignedText(hash),
                          signature))
    return;
  std::string installed = manager.BaseDir() + "ui/tavora-shell.js";
  if (FileSha256(installed) == hash) return;

  std::string temp = UpdatesFolder(manager) + "tavora-shell.tmp.js";
  if (manager.Outbound().DownloadFile(url, temp) && FileSha256(temp) == hash) {
    std::error_code ec;
    std::filesystem::create_directories(manager.BaseDir() + "ui", ec);
    // A rename: the shell is served whole, old or new, never half-written.
    std::rename(temp.c_str(), installed.c_str());
  }
  RemoveFile(temp);
}

struct TBinaryOffer {
  std::string version;
  std::string url;
  std::string hash;
  std::string signature;
};

bool BinarySignatureHolds(const TTavoraManager& manager, const TBinaryOffer& offer) {
  if (offer.hash.empty() || offer.signature.empty()) return false;
  return VerifyRsaSha256Hex(
      manager.Deployment().updateSigningPublicKey,
      BinarySignedText(manager.AppSlug(), PlatformName(), offer.version, offer.hash),
      offer.signature);
}

// Steps 7 to 10: fetch, check, prepare the script, tell the user.
void DownloadProgram(TTavoraManager& manager, const TBinaryOffer& offer) {
  SetStatus(manager, "downloading");
  std::string file = UpdatesFolder(manager) + manager.AppSlug() + "_" + offer.version + "_" +
                     PlatformName() + ".bin";
  if (!manager.Outbound().DownloadFile(offer.url, file) || FileSha256(file) != offer.hash) {
    RemoveFile(file);
    SetStatus(manager, "up_to_date");
    return;
  }
  manager.Updates().SetReady(
      WriteApplyScript(UpdatesFolder(manager), file, manager.Updates().Target()));
  NotifyUser(NotifierOf(manager), manager.AppName() + " Update Ready (v" + offer.version + ")",
             "Verified update downloaded in background. Restart anytime to apply.", false,
             "update");
}

}  // namespace

std::string ShellSignedText(std::string_view sha256_hex) {
  return kShellSignatureLabel + LowerAscii(sha256_hex);
}

std::string BinarySignedText(std::string_view slug, std::string_view platform,
                             std::string_view version, std::string_view sha256_hex) {
  return kBinarySignatureLabel + std::string(slug) + "|" + std::string(platform) + "|" +
         std::string(version) + "|" + LowerAscii(sha256_hex);
}

void UpdateCheck(TTavoraManager& manager) {
  // Step 1: nothing to do while an update waits for its restart.
  if (!manager.Updates().BeginCheck()) return;
  Json manifest = FetchManifest(manager);
  if (manifest.is_null()) return manager.Updates().MarkOffline();

  std::string latest = Member(manifest, "latest_version");
  if (latest.empty()) latest = kTavoraVersion;
  manager.Updates().SetLatest(latest, JsonTextOr(manifest, "release_notes", ""));
  UpdateShell(manager, manifest);

  // Only a plain version may name a file; anything else is treated as nothing newer.
  if (!IsPlainVersion(latest) || CompareVersions(latest, kTavoraVersion) <= 0)
    return SetStatus(manager, "up_to_date");
  TBinaryOffer offer{latest, Member(manifest, "binary_update_url"),
                     LowerMember(manifest, "binary_sha256"), Member(manifest, "binary_sig")};
  if (offer.url.empty()) return;  // announced without a download: stays "checking"
  if (!BinarySignatureHolds(manager, offer)) return SetStatus(manager, "up_to_date");
  DownloadProgram(manager, offer);
}

}  // namespace tavora
