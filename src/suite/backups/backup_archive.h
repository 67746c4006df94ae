// The backup archive: one line of JSON holding the records database image and the data-folder
// stores, each entry with its size, SHA-256 and bytes in Base64.
#pragma once

#include <functional>
#include <string>

#include "common/clock.h"

namespace tavora {

struct TShopIdentity;

inline constexpr const char* kArchiveMagic = "TAVORA_BACKUP_ARCHIVE_V1";

enum class TPackKind { Skip, Sqlite, Json };

// How a data-folder file is packed, by its name: databases as images, stores as stored, the
// backup settings, notifications, logs and companions of the database not at all.
TPackKind PackKindOf(const std::string& file_name);

// slug + "_" + local "yyyymmdd_hhnnss" + ".tvrbkp".
std::string BackupFileName(const std::string& slug, TClockTime when);

// Receives the archive text piece by piece; the piece is the sink's to change (it is enciphered
// in place). A sink that cannot take a piece throws std::runtime_error, which ends the packing.
using TArchivePieceSink = std::function<void(std::string& piece)>;

// Packs the data folder into the sink and answers the number of file entries. Database images
// come from the online backup interface through scratch files in the updates folder and are
// read in pieces (their size and digest in a first pass), so no image is held whole; stores
// that keep sealed secrets are packed with them opened (the archive is itself encrypted, and
// another PC's key could not open them). Unreadable files are left out. Takes no lock.
long long PackBackupArchive(const TShopIdentity& shop, const std::string& created_at,
                            const TArchivePieceSink& sink);

}  // namespace tavora
