// Files the program writes for a moment and renames or deletes when done: a power cut in the
// middle of a backup, a restore or a save leaves them behind, hundreds of megabytes at a time.
// They are removed at start, before any request is served.
#pragma once

#include <string>
#include <string_view>

namespace tavora {

// Whether name is one of the program's own temporary names: an atomic write's sibling
// ("<file>.tmp_<n>_<n>_<n>", "<file>.tmp-<n>-<n>"), a scratch copy of a database or an upload
// ("snap_", "restore_" or "upload_" + "<n>_<n>_<n>.sqlite3"), or the shell download
// ("tavora-shell.tmp.js").
bool IsLeftoverTemporaryName(std::string_view name);

// Removes the files with such names directly inside base_dir's "data", "backups" and "updates"
// folders; everything else (the shop's backups and records) stays. Failures are ignored.
void RemoveLeftoverTemporaryFiles(const std::string& base_dir);

}  // namespace tavora
