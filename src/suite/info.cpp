/*
 * Builds the installation's info object and the short sync ping, and registers both as open GET
 * routes. InfoJson fills the identity members first, then asks MaySeeEverything whether the caller
 * may see the rest, returning early when not. The remainder comes from the deployment settings, an
 * update-state snapshot, the hardware cache and several JSON stores, each read on its own, so the
 * parts may reflect different moments. SyncPing writes its JSON text by hand, escaping each text
 * it inserts.
 */
#include "suite/info.h"

#include "common/json_read.h"
#include "common/text.h"
#include "suite/access/sessions.h"
#include "suite/access_service.h"
#include "suite/customers/business_profile.h"
#include "suite/deployment.h"
#include "suite/hardware_cache.h"
#include "suite/integrations.h"
#include "suite/json_stores.h"
#include "suite/shop_identity.h"
#include "suite/suite_helpers.h"
#include "suite/update_state.h"

namespace tavora {
namespace {

std::string LanPhoneUrl(const TShopIdentity& shop, uint16_t port) {
  return "http://" + shop.lan_address + ":" + std::to_string(port) + "/";
}

Json AboutBlock(const TDeploymentSettings& settings) {
  Json about = Json::object();
  for (const auto& [name, value] : settings.about) about[name] = value;
  return about;
}

// readyToRestart is derived from the status text and is true only for exactly "ready_to_restart".
Json UpdateBlock(const TUpdateSnapshot& update) {
  return Json{{"status", update.status},
              {"currentVersion", kTavoraVersion},
              {"latestVersion", update.latest_version},
              {"releaseNotes", update.release_notes},
              {"readyToRestart", update.status == "ready_to_restart"},
              {"checksDone", update.checks_done}};
}

// While staff access is on, only signed-in staff see more than the installation's identity:
// the rest holds the business profile, messages and support tickets.
bool MaySeeEverything(const TInfoServices& services, std::string_view token) {
  // A missing or non-boolean "enabled" reads as off, which lets every caller see everything;
  // otherwise the token must name a session that SessionUser accepts, its result read as a truth
  // value.
  Json config = services.stores.Load(TStore::Rbac);
  return !JsonBoolOr(config, "enabled", false) || SessionUser(services.access, config, token);
}

}  // namespace

// Each store is read as last saved; reads take no lock.
Json InfoJson(const TInfoServices& services, std::string_view token) {
  const TShopIdentity& shop = services.shop;
  Json info = Json::object();
  info["ok"] = true;
  info["appSlug"] = shop.slug;
  info["appName"] = shop.name;
  info["version"] = kTavoraVersion;
  info["platform"] = PlatformName();
  info["machineId"] = shop.machine_id;
  // The port is read at request time because the server's port can change after the routes are
  // built.
  info["lanPhoneURL"] = LanPhoneUrl(shop, services.port());
  // Callers refused here get only the seven identity members set above.
  if (!MaySeeEverything(services, token)) return info;
  TJsonStores& stores = services.stores;
  info["productPageURL"] = VendorApiBase(services.deployment) + "/apps/" + shop.slug;
  info["about"] = AboutBlock(services.deployment);
  info["update"] = UpdateBlock(services.updates.Snapshot());
  info["integrations"] = IntegrationsView(stores.Load(TStore::Integrations),
                                          DefaultMspaceEndpoint(services.deployment));
  info["businessProfile"] = ProfileView(stores.Load(TStore::Business));
  info["notifications"] = stores.Load(TStore::Notifications);
  // The cached scan text is parsed on each call; text that does not parse to an object leaves
  // "hardware" out instead of failing the request.
  Json hardware = ParseJsonOrDiscarded(services.hardware.Text());
  if (hardware.is_object()) info["hardware"] = std::move(hardware);
  info["smsLogs"] = stores.Load(TStore::SmsLog);
  info["tickets"] = stores.Load(TStore::Tickets);
  return info;
}

std::string SyncPing(const TShopIdentity& shop, uint16_t port) {
  // The version constant goes in unescaped and the port as a bare number; every other value is
  // escaped, since it may hold quotes or backslashes.
  return "{\"ok\":true,\"appSlug\":\"" + JsonEscape(shop.slug) + "\",\"appName\":\"" +
         JsonEscape(shop.name) + "\",\"version\":\"" + kTavoraVersion + "\",\"machineId\":\"" +
         JsonEscape(shop.machine_id) + "\",\"port\":" + std::to_string(port) +
         ",\"lanPhoneURL\":\"" + JsonEscape(LanPhoneUrl(shop, port)) + "\"}";
}

void AddInfoRoutes(TRouteTable& table, const TInfoServices& services) {
  table.push_back({"GET",
                   "/api/tavora/info",
                   {TAccessNeed::Open},
                   TBodyKind::None,
                   [services](const TRouteCall& request) {
                     // The session token comes from the _tvr_tok query parameter, trimmed, and the
                     // answer is sent in compact form.
                     return SendJson(
                         CompactJson(InfoJson(services, Trim(request.Query("_tvr_tok")))));
                   }});
  table.push_back({"GET",
                   "/api/tavora/sync/ping",
                   {TAccessNeed::Open},
                   TBodyKind::None,
                   [services](const TRouteCall&) {
                     // The ping also reads the port per call, so it always reports the port now in
                     // use.
                     return SendJson(SyncPing(services.shop, services.port()));
                   }});
}

}  // namespace tavora
