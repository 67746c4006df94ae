// The remote cloud copy of a backup: the saved backup file streamed to the vendor's vault.
#pragma once

#include <string>

namespace tavora {

struct TBackupServices;

struct TCloudCopyOutcome {
  bool saved = false;
  std::string error;  // empty when nothing went wrong
};

// What a backup run reports when the vendor cannot be reached.
extern const char* const kCloudUploadUnreachable;

// Uploads the backup file saved at saved_path under file_name to the vault named by
// cloud_email (or the machine id), opened with the proof of password. The body (identity,
// file name, device, version, then the file's Base64) is streamed from the file, so no caller
// holds the container in memory for it. Saved only on a 2xx answer whose "ok" is true;
// otherwise the vendor's "error", or the status, explains. Called outside every lock.
TCloudCopyOutcome CloudUpload(const TBackupServices& backups, const std::string& file_name,
                              const std::string& cloud_email, const std::string& password,
                              const std::string& saved_path);

}  // namespace tavora
