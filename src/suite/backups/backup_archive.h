// The backup archive: one line of JSON holding the records database image and the data-folder
// stores, each entry with its size, SHA-256 and bytes in Base64.
#pragma once

#include <string>

#include "common/clock.h"

namespace tavora {

class TTavoraManager;

inline constexpr const char* kArchiveMagic = "TAVORA_BACKUP_ARCHIVE_V1";

enum class TPackKind { Skip, Sqlite, Json };

// How a data-folder file is packed, by its name: databases as images, stores as stored, the
// backup settings, notifications, logs and companions of the database not at all.
TPackKind PackKindOf(const std::string& file_name);

// slug + "_" + local "yyyymmdd_hhnnss" + ".tvrbkp".
std::string BackupFileName(const std::string& slug, TClockTime when);

struct TPackedArchive {
  std::string text;  // the archive's JSON text
  long long packed_files = 0;
};

// Packs the data folder. Database images come from the online backup interface (scratch files
// in the updates folder); stores that keep sealed secrets are packed with them opened (the
// archive is itself encrypted, and another PC's key could not open them). Unreadable files are
// left out. Takes no lock.
TPackedArchive PackBackupArchive(const TTavoraManager& manager, const std::string& created_at);

}  // namespace tavora
