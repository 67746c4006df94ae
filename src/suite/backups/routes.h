// The backup routes: status, configuration, saved-file download, run now, restore and the
// folder picker; and the schedule tick the background scheduler runs.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

struct TBackupServices;

// Starts a scheduled backup when automatic backups are on, a password is saved and the next
// run is due; moves the next run one interval on before starting, so a failing run is retried
// only after a full interval. Runs on the scheduler thread.
void BackupTick(const TBackupServices& backups);

void AddBackupRoutes(TRouteTable& table, const TBackupServices& backups);

}  // namespace tavora
