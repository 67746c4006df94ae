// Restore of a backup while the program keeps running: open and check the container and every
// entry first, then write the entries back (database images before store files) under the
// manager lock.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

// POST /api/tavora/backup/restore (and the remote cloud restore later): the request holds
// "passphrase" and either "dataBase64" (a container read by the browser) or "filePath".
TApiReply RestoreBackup(TTavoraManager& manager, const Json& request);

}  // namespace tavora
