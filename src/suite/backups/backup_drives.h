// Choosing the second backup folder: the cloud-drive folders found under the home folder, and
// the desktop's folder picker.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/json_read.h"
#include "platform/process.h"

namespace tavora {

// {"name","path","root"} for each cloud-drive folder present under $HOME (and the folders named
// by $OneDrive and $OneDriveCommercial), in a fixed order, each folder once. path is the
// proposed backup folder root/Tavora Backups/<slug>; it is not created here.
Json DetectBackupDrives(const std::string& slug);

// Runs a helper program: the process runner, replaceable in tests.
using TProgramRunner = std::function<TProcessResult(
    const std::string& program, const std::vector<std::string>& args, int time_limit_ms)>;

inline constexpr int kPickFolderTimeLimitMs = 120000;

// Opens the desktop's folder picker (zenity), starting at initial_path when that folder exists,
// and returns the chosen folder; empty when nothing was chosen, the picker was closed, the time
// limit passed, or there is no desktop session.
std::string PickFolder(const std::string& initial_path, const TProgramRunner& run = RunProcess,
                       int time_limit_ms = kPickFolderTimeLimitMs);

}  // namespace tavora
