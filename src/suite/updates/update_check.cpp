#include "suite/updates/update_check.h"

#include <cstdio>
#include <filesystem>

#include "common/text.h"
#include "crypto/rsa_verify.h"
#include "suite/deployment.h"
#include "suite/outbound_client.h"
#include "suite/shop_identity.h"
#include "suite/suite_helpers.h"
#include "suite/update_state.h"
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

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

std::string UpdatesFolder(const TUpdateCheckServices& update) {
  return update.shop.base_dir + "updates/";
}

std::string ManifestUrl(const TUpdateCheckServices& update) {
  return VendorApiBase(update.deployment) + "/api/suite/" + update.shop.slug +
         "/update-manifest?os=" + PlatformName() + "&current=" + kTavoraVersion;
}

// The manifest object; a failed call or any other answer reads as null.
Json FetchManifest(const TUpdateCheckServices& update) {
  THttpResult result = update.outbound.HttpJson("GET", ManifestUrl(update), "");
  if (!result.ok) return nullptr;
  Json manifest = ParseJsonOrDiscarded(result.body);
  return manifest.is_object() ? manifest : Json(nullptr);
}

// Verified before any byte is fetched; the download must then match the signed hash.
void UpdateShell(const TUpdateCheckServices& update, const Json& manifest) {
  std::string url = Member(manifest, "live_shell_url");
  std::string hash = LowerMember(manifest, "live_shell_sha256");
  std::string signature = Member(manifest, "live_shell_sig");
  if (url.empty() || hash.empty() || signature.empty()) return;
  if (!VerifyRsaSha256Hex(update.deployment.updateSigningPublicKey, ShellSignedText(hash),
                          signature))
    return;
  std::string installed = update.shop.base_dir + "ui/tavora-shell.js";
  if (FileSha256(installed) == hash) return;

  std::string temp = UpdatesFolder(update) + "tavora-shell.tmp.js";
  if (update.outbound.DownloadFile(url, temp) && FileSha256(temp) == hash) {
    std::error_code ec;
    std::filesystem::create_directories(update.shop.base_dir + "ui", ec);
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

bool BinarySignatureHolds(const TUpdateCheckServices& update, const TBinaryOffer& offer) {
  if (offer.hash.empty() || offer.signature.empty()) return false;
  return VerifyRsaSha256Hex(
      update.deployment.updateSigningPublicKey,
      BinarySignedText(update.shop.slug, PlatformName(), offer.version, offer.hash),
      offer.signature);
}

// Steps 7 to 10: fetch, check, prepare the script, tell the user.
void DownloadProgram(const TUpdateCheckServices& update, const TBinaryOffer& offer) {
  update.state.SetStatus("downloading");
  std::string file = UpdatesFolder(update) + update.shop.slug + "_" + offer.version + "_" +
                     PlatformName() + ".bin";
  if (!update.outbound.DownloadFile(offer.url, file) || FileSha256(file) != offer.hash) {
    RemoveFile(file);
    update.state.SetStatus("up_to_date");
    return;
  }
  update.state.SetReady(WriteApplyScript(UpdatesFolder(update), file, update.state.Target()));
  NotifyUser(update.notifier, update.shop.name + " Update Ready (v" + offer.version + ")",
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

void UpdateCheck(const TUpdateCheckServices& update) {
  // Every way out counts the check as ended, so a screen waiting for it sees its result.
  struct TEndCheck {
    TUpdateState& state;
    ~TEndCheck() { state.EndCheck(); }
  } end_check{update.state};
  // Step 1: nothing to do while an update waits for its restart.
  if (!update.state.BeginCheck()) return;
  Json manifest = FetchManifest(update);
  if (manifest.is_null()) return update.state.MarkOffline();

  std::string latest = Member(manifest, "latest_version");
  if (latest.empty()) latest = kTavoraVersion;
  update.state.SetLatest(latest, JsonTextOr(manifest, "release_notes", ""));
  UpdateShell(update, manifest);

  // Only a plain version may name a file; anything else is treated as nothing newer.
  if (!IsPlainVersion(latest) || CompareVersions(latest, kTavoraVersion) <= 0)
    return update.state.SetStatus("up_to_date");
  TBinaryOffer offer{latest, Member(manifest, "binary_update_url"),
                     LowerMember(manifest, "binary_sha256"), Member(manifest, "binary_sig")};
  if (offer.url.empty()) return update.state.SetStatus("announced");  // nothing to download yet
  if (!BinarySignatureHolds(update, offer)) return update.state.SetStatus("up_to_date");
  DownloadProgram(update, offer);
}

}  // namespace tavora
