#include "suite/updates/routes.h"

#include "http/refusal.h"
#include "suite/background_jobs.h"
#include "suite/desktop_actions.h"
#include "suite/update_state.h"
#include "suite/updates/apply_script.h"

namespace tavora {

TApiReply RestartForUpdate(const TUpdateRouteServices& update) {
  // Without a prepared update there is nothing to restart into: the till keeps serving.
  if (!StartApplyScript(TakePendingUpdateScript(update.state)))
    return RefusalAnswer({TRefusalKind::Conflict, "No update is waiting to be installed."});
  // The program ends through its orderly end (the server stops after answering, the records
  // store closes), never in the middle of a sale being written.
  if (update.desktop.end_program) update.desktop.end_program();
  return SendJson(R"({"ok":true,"restarting":true})");
}

void AddUpdateRoutes(TRouteTable& table, const TUpdateRouteServices& update) {
  table.push_back({"POST",
                   "/api/tavora/check-update",
                   {TAccessNeed::Read},
                   TBodyKind::Json,
                   [update](const TRouteCall&) {
                     // The check asked for ends once "checksDone" of the info answer passes this.
                     const int done = update.state.Snapshot().checks_done;
                     update.jobs.StartOneShot();
                     return SendJsonValue(
                         Json{{"ok", true},
                              {"message",
                               "Checking the vendor service for the latest updates in the "
                               "background."},
                              {"checksDone", done}});
                   }});
  table.push_back({"POST",
                   "/api/tavora/restart-update",
                   {TAccessNeed::Settings},
                   TBodyKind::Json,
                   [update](const TRouteCall&) { return RestartForUpdate(update); }});
}

}  // namespace tavora
