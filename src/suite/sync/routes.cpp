/*
 * Registers the three team-sync routes and builds the JSON answers for export and import. Each
 * handler captures the sync services by value and passes the caller's session token on, so the
 * state put in an answer is read with that caller's rights. Export and import end with the same
 * step, which adds the parsed local state when it can be had. Import applies the queued actions
 * before reading the state, so its answer reflects them.
 */
#include "suite/sync/routes.h"

#include "common/clock.h"
#include "common/text.h"
#include "suite/shop_identity.h"
#include "suite/suite_helpers.h"
#include "suite/sync/cloud_sync.h"
#include "suite/sync/local_server.h"
#include "suite/sync/queued_actions.h"
#include "suite/sync/sync_services.h"

namespace tavora {
namespace {

// When the read or the parse yields nothing, "state" is simply left out and no error is added, so
// the rest of the answer still goes back with ok true.
void PutStateIfReadable(Json& reply, const TSyncServices& sync, const std::string& token) {
  std::optional<std::string> text = ReadLocalState(sync, token);
  if (!text) return;
  if (std::optional<Json> state = ParsedState(*text)) reply["state"] = std::move(*state);
}

}  // namespace

Json ExportState(const TSyncServices& sync, const std::string& token) {
  Json reply = Json::object();
  reply["ok"] = true;
  reply["appSlug"] = sync.shop.slug;
  reply["appName"] = sync.shop.name;
  reply["version"] = kTavoraVersion;
  reply["machineId"] = sync.shop.machine_id;
  reply["exportedAt"] = NowTimestamp();
  PutStateIfReadable(reply, sync, token);
  return reply;
}

Json ImportActions(const TSyncServices& sync, const Json& body, const std::string& token) {
  auto actions = body.find("actions");
  // A body without "actions" counts as zero applied; whatever sits under "actions" is handed to
  // ApplyQueuedActions, which decides what it applies.
  int applied = actions != body.end() ? ApplyQueuedActions(sync, *actions) : 0;
  Json reply = Json::object();
  reply["ok"] = true;
  reply["appliedCount"] = applied;
  PutStateIfReadable(reply, sync, token);
  return reply;
}

void AddSyncRoutes(TRouteTable& table, const TSyncServices& sync) {
  // Cloud sync needs Create access; the room code and passkey are read from the JSON body, and
  // CloudSyncNow's result is the answer as returned.
  table.push_back({"POST",
                   "/api/tavora/sync/cloud-now",
                   {TAccessNeed::Create},
                   TBodyKind::Json,
                   [sync](const TRouteCall& request) {
                     return CloudSyncNow(sync, JsonText(request.body, "syncRoomCode"),
                                         JsonText(request.body, "syncPasskey"),
                                         SessionTokenOf(request));
                   }});
  // Export needs the Export access and reads no body.
  table.push_back({"GET",
                   "/api/tavora/sync/export",
                   {TAccessNeed::Export},
                   TBodyKind::None,
                   [sync](const TRouteCall& request) {
                     return SendJsonValue(ExportState(sync, SessionTokenOf(request)));
                   }});
  table.push_back({"POST",
                   "/api/tavora/sync/import",
                   {TAccessNeed::Create},
                   TBodyKind::Json,
                   [sync](const TRouteCall& request) {
                     return SendJsonValue(
                         ImportActions(sync, request.body, SessionTokenOf(request)));
                   }});
}

}  // namespace tavora
