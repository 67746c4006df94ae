#include "suite/updates/routes.h"

#include "http/refusal.h"
#include "suite/tavora_manager.h"
#include "suite/updates/apply_script.h"

namespace tavora {

TApiReply RestartForUpdate(TTavoraManager& manager) {
  // Without a prepared update there is nothing to restart into: the till keeps serving.
  if (!StartApplyScript(TakePendingUpdateScript(manager)))
    return RefusalAnswer({TRefusalKind::Conflict, "No update is waiting to be installed."});
  // The program ends through its orderly end (the server stops after answering, the records
  // store closes), never in the middle of a sale being written.
  if (manager.Desktop().end_program) manager.Desktop().end_program();
  return SendJson(R"({"ok":true,"restarting":true})");
}

void AddUpdateRoutes(TRouteTable& table, TTavoraManager& manager) {
  table.push_back({"POST",
                   "/api/tavora/check-update",
                   {TAccessNeed::Read},
                   TBodyKind::Json,
                   [&manager](const TRouteCall&) {
                     manager.StartBackgroundCheck();
                     return SendJsonValue(
                         Json{{"ok", true},
                              {"message",
                               "Checking the vendor service for the latest updates in the "
                               "background."}});
                   }});
  table.push_back({"POST",
                   "/api/tavora/restart-update",
                   {TAccessNeed::Settings},
                   TBodyKind::Json,
                   [&manager](const TRouteCall&) { return RestartForUpdate(manager); }});
}

}  // namespace tavora
