/*
 * Lists the cloud-sync folders present on this computer as backup destinations, and opens a
 * desktop folder picker through a replaceable process runner. DriveCandidates fixes the order of
 * the candidate roots. DetectBackupDrives keeps the first candidate for each distinct folder, so
 * that order decides which label a shared folder gets. PickFolder answers an empty string on every
 * failure.
 */
#include "suite/backups/backup_drives.h"

#include <filesystem>
#include <set>

#include "common/text.h"
#include "platform/desktop.h"
#include "suite/backups/backup_files.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace fs = std::filesystem;
namespace {

struct TDriveCandidate {
  const char* name;
  std::string root;
};

// Entries may be empty or absent on disk; DetectBackupDrives drops those, so this list only fixes
// order and labels, and two home folders share one label.
std::vector<TDriveCandidate> DriveCandidates() {
  std::string home = TrimTrailingSlash(EnvText("HOME"));
  std::vector<TDriveCandidate> list;
  auto under_home = [&](const char* name, const char* folder) {
    // Without HOME no home-based candidate is added, rather than one rooted at "/".
    if (!home.empty()) list.push_back({name, home + "/" + folder});
  };
  under_home("Google Drive", "Google Drive");
  under_home("Google Drive", "My Drive");
  list.push_back({"OneDrive", EnvText("OneDrive")});
  list.push_back({"OneDrive (Work)", EnvText("OneDriveCommercial")});
  under_home("OneDrive", "OneDrive");
  under_home("Dropbox", "Dropbox");
  under_home("iCloud Drive", "iCloudDrive");
  under_home("Nextcloud", "Nextcloud");
  under_home("pCloud Drive", "pCloudDrive");
  return list;
}

}  // namespace

Json DetectBackupDrives(const std::string& slug) {
  Json drives = Json::array();
  std::set<std::string> kept;
  for (const TDriveCandidate& candidate : DriveCandidates()) {
    std::string root = TrimTrailingSlash(candidate.root);
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) continue;
    // A folder reached through two candidates (or a link) is listed once, under the first.
    std::string key = LowerAscii(fs::weakly_canonical(root, ec).string());
    if (!kept.insert(key).second) continue;
    drives.push_back(
        Json{{"name", candidate.name}, {"path", root + "/Tavora Backups/" + slug}, {"root", root}});
  }
  return drives;
}

std::string PickFolder(const std::string& initial_path, const TProgramRunner& run,
                       int time_limit_ms) {
  if (!HasDesktopSession()) return {};
  std::vector<std::string> args{"--file-selection", "--directory",
                                "--title=Choose Backup Folder (Google Drive, OneDrive, Dropbox, "
                                "USB or PC Folder)"};
  std::error_code ec;
  std::string start = Trim(initial_path);
  if (!start.empty() && fs::is_directory(start, ec))
    args.push_back("--filename=" + FolderWithSlash(start));
  TProcessResult result = run("zenity", args, time_limit_ms);
  if (!result.ok) return {};
  // Standard error is merged in: toolkit warnings come first, the chosen folder is the last line.
  std::string output = Trim(result.output);
  size_t cut = output.find_last_of('\n');
  // E.g. "Gtk-WARNING: x\n/media/usb\n" trims to two lines, and the part after the last newline,
  // "/media/usb", is returned.
  return Trim(cut == std::string::npos ? output : output.substr(cut + 1));
}

}  // namespace tavora
