// The remote cloud vault routes: the vault's status and list, restore of one stored backup,
// and deletion of one. The vendor's own answers reach the screen unchanged; an unreachable
// vendor is a 503 and changes nothing.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

struct TBackupServices;

void AddCloudBackupRoutes(TRouteTable& table, const TBackupServices& backups);

}  // namespace tavora
