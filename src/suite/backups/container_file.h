// Saving a backup: the data folder packed, sealed and written to the backup file piece by
// piece, so that neither the archive nor the container is held whole in memory.
#pragma once

#include <cstdint>
#include <string>

namespace tavora {

struct TShopIdentity;

struct TSavedContainer {
  std::string error;  // empty when the file was saved
  long long packed_files = 0;
  uint64_t size_bytes = 0;
};

// Writes the container to a temporary sibling of path (the MAC field a placeholder until the
// end, then filled in), flushes it and renames it over path in one step. On any failure the
// temporary file and every scratch file are removed and path is untouched. Takes no lock.
TSavedContainer SaveBackupContainer(const TShopIdentity& shop, const std::string& path,
                                    const std::string& password, const std::string& created_at);

}  // namespace tavora
