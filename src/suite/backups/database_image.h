// Whole-database images for backups: a consistent copy of a live SQLite file taken through the
// online backup interface, and the restore of an image into a live file table by table.
// Both open connections of their own; the records store keeps its connections throughout.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "suite/backups/backup_files.h"
#include "suite/database_swap.h"

namespace tavora {

// The bytes of a consistent image of the database (rows still in the write-ahead log
// included), taken through a snapshot file in scratch_folder that is deleted again. When the
// online copy fails, the file's own bytes; nullopt when the file is missing or unreadable.
std::optional<std::string> SnapshotDatabase(const std::string& database_path,
                                            const std::string& scratch_folder);

// The same image in a new scratch file, deleted when the result leaves scope; when the online
// copy fails, a copy of the file as it lies; an empty path when the file cannot be read.
TScratchFile SnapshotDatabaseFile(const std::string& database_path,
                                  const std::string& scratch_folder);

// The checks an image must pass before anything is written: the error text, empty when the
// image has at least 100 bytes and begins with "SQLite format 3".
std::string CheckDatabaseImage(std::string_view image);
// The same checks from the image's size and its first bytes.
std::string CheckDatabaseImage(uint64_t size, std::string_view head);

// Whether the image file passes SQLite's integrity check (every page and index readable and
// consistent). Reads the file only. Slow for a large image: call without any lock held.
bool DatabaseFileIsWhole(const std::string& image_path);

// Replaces the rows of every table of the image in the live database, in one transaction on a
// connection of its own, after keeping the database as it was in path + ".pre_restore.bak".
// When the copy cannot be made (missing file, other tables or schema version), the file and its
// -wal/-shm companions are replaced through swap instead. Returns the error text, empty on success.
std::string RestoreDatabase(const std::string& database_path, const std::string& scratch_folder,
                            std::string_view image, const TDatabaseFileSwap& swap);

// The same restore from an image file (left in place; the caller removes it).
std::string RestoreDatabaseFile(const std::string& database_path,
                                const std::string& scratch_folder, const std::string& image_path,
                                const TDatabaseFileSwap& swap);

// Replaces the database file with the image: the stale -wal and -shm companions are removed
// first, then the image is renamed over the file in one step. Call only while the file is
// closed. Returns the error text, empty on success.
std::string ReplaceDatabaseFile(const std::string& database_path, std::string_view image);

}  // namespace tavora
