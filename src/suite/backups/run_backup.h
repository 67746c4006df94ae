// One backup run: pack, seal, save to the local folder (and the drive folder), prune, record
// the outcome in the backup configuration and notify. Serves the run-now route and the schedule.
#pragma once

#include <string>

#include "suite/suite_routes.h"

namespace tavora {

struct TBackupServices;

struct TRunBackupInputs {
  // Each used only when not blank; otherwise the saved value applies.
  std::string password;
  std::string local_folder;
  std::string drive_folder;
  std::string cloud_email;
  bool scheduled = false;
  bool want_container = false;  // reply carries dataBase64
  bool upload_to_cloud = false;
};

// The run's reply: 200 with the outcome, 422 without a usable password (nothing written), 500
// when the local copy could not be written (recorded and notified). Takes the backup settings'
// lock only to record the outcome.
TApiReply RunBackup(const TBackupServices& backups, const TRunBackupInputs& inputs);

// The run-now request's inputs.
TRunBackupInputs RunNowInputs(const Json& body);

}  // namespace tavora
