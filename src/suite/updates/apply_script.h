// The script that swaps in a downloaded program once the running one has ended:
// "updates/apply_update.sh", run by /bin/sh.
#pragma once

#include <string>

#include "suite/update_target.h"

namespace tavora {

class TUpdateState;

// Writes the script (replacing an older one) for the downloaded program file and returns its
// full path. It waits, keeps the old program as ".bak", moves the download in place, marks it
// executable, starts it detached with the target's arguments and deletes itself. Every path
// and argument is single-quoted. Raises when the file cannot be written.
std::string WriteApplyScript(const std::string& updates_folder, const std::string& downloaded,
                             const TUpdateTarget& target);

// The pending script's path, which is cleared.
std::string TakePendingUpdateScript(TUpdateState& updates);

// Starts "/bin/sh script" without waiting when the script exists; false otherwise.
bool StartApplyScript(const std::string& script_path);

}  // namespace tavora
