// File helpers of the backup feature: whole-file reads, atomic whole-file writes, folder paths
// and the pruning of old backup files. Thread-safe; none of them takes a lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavora {

// The folder with a trailing '/' (an empty folder stays empty).
std::string FolderWithSlash(const std::string& folder);
// The absolute, normalised form of a path, for telling whether two folders are the same.
std::string ExpandedPath(const std::string& path);
// The last part of a name, with both '/' and '\' taken as separators ("..\a\b.json" -> "b.json").
std::string BareFileName(std::string_view name);

// The whole file; nullopt when it is missing or cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// Writes bytes to a temporary sibling unique to this call and renames it over path in one step,
// so readers see the old file or the new one and never a part. Missing parent folders are
// created. Returns the error text, empty on success; on failure the target is untouched and the
// temporary file removed.
std::string WriteFileAtomic(const std::string& path, std::string_view bytes);

// Keeps the keep_count newest files named slug + "_*.tvrbkp" in folder (names sort by time) and
// deletes the older ones; other files are never touched. Does nothing for keep_count <= 1.
void PruneBackups(const std::string& folder, const std::string& slug, long long keep_count);

}  // namespace tavora
