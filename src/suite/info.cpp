#include "suite/info.h"

#include "common/json_read.h"
#include "common/text.h"
#include "suite/access/rbac_config.h"
#include "suite/access/sessions.h"
#include "suite/integrations.h"
#include "suite/suite_helpers.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

std::string LanPhoneUrl(const TTavoraManager& manager) {
  return "http://" + manager.LanAddress() + ":" + std::to_string(manager.Port()) + "/";
}

Json AboutBlock(const TDeploymentSettings& settings) {
  Json about = Json::object();
  for (const auto& [name, value] : settings.about) about[name] = value;
  return about;
}

Json UpdateBlock(const TUpdateSnapshot& update) {
  return Json{{"status", update.status},
              {"currentVersion", kTavoraVersion},
              {"latestVersion", update.latest_version},
              {"releaseNotes", update.release_notes},
              {"readyToRestart", update.status == "ready_to_restart"}};
}

// While staff access is on, only signed-in staff see more than the installation's identity:
// the rest holds the business profile, messages and support tickets.
bool MaySeeEverything(const TTavoraManager& manager, std::string_view token) {
  Json config = LoadRbac(manager);
  return !JsonBoolOr(config, "enabled", false) || SessionUser(manager.Access(), config, token);
}

}  // namespace

// Each store is read as last saved; reads take no lock.
Json InfoJson(TTavoraManager& manager, std::string_view token) {
  Json info = Json::object();
  info["ok"] = true;
  info["appSlug"] = manager.AppSlug();
  info["appName"] = manager.AppName();
  info["version"] = kTavoraVersion;
  info["platform"] = PlatformName();
  info["machineId"] = manager.MachineId();
  info["lanPhoneURL"] = LanPhoneUrl(manager);
  if (!MaySeeEverything(manager, token)) return info;
  info["productPageURL"] = manager.ApiBase() + "/apps/" + manager.AppSlug();
  info["about"] = AboutBlock(manager.Deployment());
  info["update"] = UpdateBlock(manager.Updates().Snapshot());
  info["integrations"] = IntegrationsView(manager.LoadJsonStore(TStore::Integrations),
                                          DefaultMspaceEndpoint(manager.Deployment()));
  info["businessProfile"] = manager.LoadJsonStore(TStore::Business);
  info["notifications"] = manager.LoadJsonStore(TStore::Notifications);
  Json hardware = ParseJsonOrDiscarded(manager.Hardware().Text());
  if (hardware.is_object()) info["hardware"] = std::move(hardware);
  info["smsLogs"] = manager.LoadJsonStore(TStore::SmsLog);
  info["tickets"] = manager.LoadJsonStore(TStore::Tickets);
  return info;
}

std::string SyncPing(const TTavoraManager& manager) {
  std::string port = std::to_string(manager.Port());
  return "{\"ok\":true,\"appSlug\":\"" + JsonEscape(manager.AppSlug()) + "\",\"appName\":\"" +
         JsonEscape(manager.AppName()) + "\",\"version\":\"" + kTavoraVersion +
         "\",\"machineId\":\"" + JsonEscape(manager.MachineId()) + "\",\"port\":" + port +
         ",\"lanPhoneURL\":\"" + JsonEscape(LanPhoneUrl(manager)) + "\"}";
}

void AddInfoRoutes(TRouteTable& table, TTavoraManager& manager) {
  table.push_back({"GET",
                   "/api/tavora/info",
                   {TAccessNeed::Open},
                   TBodyKind::None,
                   [&manager](const TRouteCall& request) {
                     return SendJson(CompactJson(InfoJson(manager, Trim(request.Query("_tvr_tok")))));
                   }});
  table.push_back({"GET",
                   "/api/tavora/sync/ping",
                   {TAccessNeed::Open},
                   TBodyKind::None,
                   [&manager](const TRouteCall&) { return SendJson(SyncPing(manager)); }});
}

}  // namespace tavora
