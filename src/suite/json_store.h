// The data-folder JSON stores: one file per feature, read whole with a per-store default and
// written whole. Their owner (json_stores.h) adds the defaults and the locking; this file holds
// the file mechanics and the table of stores.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/json_read.h"

namespace tavora {

enum class TStore {
  Integrations,   // "tavora_integrations.json", object
  BackupConfig,   // "tavora_backup_config.json", object
  Notifications,  // "tavora_notifications.json", array, newest first
  SmsLog,         // "tavora_sms_log.json", array, newest first
  Tickets,        // "tavora_tickets.json", array
  Business,       // "tavora_business.json", object
  Rbac,           // "tavora_rbac.json", object
};
inline constexpr size_t kStoreCount = static_cast<size_t>(TStore::Rbac) + 1;

// A member kept sealed at rest (platform/secret_box.h): a text, or a whole object sealed as its
// compact JSON text.
struct TSealedMember {
  const char* name;
  bool is_object;
};

struct TStoreSpec {
  const char* file_name;
  bool root_is_array;
  std::vector<TSealedMember> sealed_members;
};

const TStoreSpec& StoreSpec(TStore store);

// The file's document when it exists, reads, parses and has the expected root; nullopt otherwise.
std::optional<Json> ReadJsonFile(const std::string& path, bool root_is_array);

// Two-space indented JSON, CR LF line ends, a line end after the last line.
std::string FormatStoreText(const Json& doc);

// Replaces the file atomically: the text goes to a temporary sibling, is flushed to disk and
// renamed over the file, so a failed write leaves the old file whole. Raises std::runtime_error
// (with the file's name) when any step fails; the temporary file is removed then.
void WriteFileAtomically(const std::string& path, const std::string& text);

// Seal or open the sealed members of a document in place. Opening accepts plain values; a
// sealed value that cannot be opened reads as empty.
void SealMembers(Json& doc, const std::vector<TSealedMember>& members);
void OpenMembers(Json& doc, const std::vector<TSealedMember>& members);

}  // namespace tavora
