#include "suite/sync/routes.h"

#include "common/clock.h"
#include "common/text.h"
#include "suite/suite_helpers.h"
#include "suite/sync/cloud_sync.h"
#include "suite/sync/local_server.h"
#include "suite/sync/queued_actions.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

void PutStateIfReadable(Json& reply, TTavoraManager& manager, const std::string& token) {
  std::optional<std::string> text = ReadLocalState(manager, token);
  if (!text) return;
  if (std::optional<Json> state = ParsedState(*text)) reply["state"] = std::move(*state);
}

}  // namespace

Json ExportState(TTavoraManager& manager, const std::string& token) {
  Json reply = Json::object();
  reply["ok"] = true;
  reply["appSlug"] = manager.AppSlug();
  reply["appName"] = manager.AppName();
  reply["version"] = kTavoraVersion;
  reply["machineId"] = manager.MachineId();
  reply["exportedAt"] = NowTimestamp();
  PutStateIfReadable(reply, manager, token);
  return reply;
}

Json ImportActions(TTavoraManager& manager, const Json& body, const std::string& token) {
  auto actions = body.find("actions");
  int applied = actions != body.end() ? ApplyQueuedActions(manager, *actions) : 0;
  Json reply = Json::object();
  reply["ok"] = true;
  reply["appliedCount"] = applied;
  PutStateIfReadable(reply, manager, token);
  return reply;
}

void AddSyncRoutes(TRouteTable& table, TTavoraManager& manager) {
  table.push_back({"POST",
                   "/api/tavora/sync/cloud-now",
                   {TAccessNeed::Create},
                   TBodyKind::Json,
                   [&manager](const TRouteCall& request) {
                     return CloudSyncNow(manager, JsonText(request.body, "syncRoomCode"),
                                         JsonText(request.body, "syncPasskey"),
                                         SessionTokenOf(request));
                   }});
  table.push_back({"GET",
                   "/api/tavora/sync/export",
                   {TAccessNeed::Export},
                   TBodyKind::None,
                   [&manager](const TRouteCall& request) {
                     return SendJsonValue(ExportState(manager, SessionTokenOf(request)));
                   }});
  table.push_back({"POST",
                   "/api/tavora/sync/import",
                   {TAccessNeed::Create},
                   TBodyKind::Json,
                   [&manager](const TRouteCall& request) {
                     return SendJsonValue(
                         ImportActions(manager, request.body, SessionTokenOf(request)));
                   }});
}

}  // namespace tavora
