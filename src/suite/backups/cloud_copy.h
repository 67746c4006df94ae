// The remote cloud copy of a backup. The remote vault is not part of the program yet: every
// upload answers "not saved, no error", which backup runs treat as no cloud copy at all.
#pragma once

#include <string>

namespace tavora {

class TTavoraManager;

struct TCloudCopyOutcome {
  bool saved = false;
  std::string error;  // empty when nothing went wrong
};

// Uploads the backup file saved at saved_path under file_name to the vault named by
// cloud_email (or the machine id). Reads the file itself, so no caller holds the container in
// memory for it. Called outside every lock.
TCloudCopyOutcome CloudUpload(TTavoraManager& manager, const std::string& file_name,
                              const std::string& cloud_email, const std::string& password,
                              const std::string& saved_path);

}  // namespace tavora
