// Restore of a backup while the program keeps running: open and check the container and every
// entry first, then write the entries back (database images before store files) with every
// store held.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

class TRestoreUpload;
struct TBackupServices;

// The restore of a request that holds "passphrase" and either "dataBase64" (a container read by
// the browser, or a cloud copy) or "filePath". upload, when given, is the browser's body taken in
// as it arrived: its container wins over the request's members.
TApiReply RestoreBackup(const TBackupServices& backups, const Json& request,
                        const TRestoreUpload* upload = nullptr);

// POST /api/tavora/backup/restore: the streamed upload when the server took the body in that
// way, else the parsed body.
TApiReply RestoreBackupRoute(const TBackupServices& backups, const TRouteCall& request);

}  // namespace tavora
