#include "suite/suite_routes.h"

#include <algorithm>

#include "common/text.h"
#include "suite/access/routes.h"
#include "suite/backups/cloud_routes.h"
#include "suite/backups/routes.h"
#include "suite/customers/routes.h"
#include "suite/hardware/routes.h"
#include "suite/info.h"
#include "suite/integrations.h"
#include "suite/messaging/notifications.h"
#include "suite/messaging/routes.h"
#include "suite/open_url.h"
#include "suite/payments/routes.h"
#include "suite/suite_helpers.h"
#include "suite/sync/routes.h"
#include "suite/support/routes.h"
#include "suite/updates/routes.h"

namespace tavora {
namespace {

TSuiteRouteTable BuildSuiteRoutes() {
  TSuiteRouteTable table;
  AddInfoRoutes(table);
  AddOpenUrlRoute(table);
  AddIntegrationRoutes(table);
  AddNotificationRoutes(table);
  AddAccessRoutes(table);
  AddHardwareRoutes(table);
  AddSyncRoutes(table);
  AddMessagingRoutes(table);
  AddBackupRoutes(table);
  AddCloudBackupRoutes(table);
  AddPaymentRoutes(table);
  AddCustomerRoutes(table);
  AddSupportRoutes(table);
  AddUpdateRoutes(table);
  return table;
}

}  // namespace

const char* const kBodyTooDeepMessage = "The request is nested too deeply.";

std::string TSuiteRequest::Query(std::string_view name) const {
  return QueryParam(raw.query, name);
}

const TSuiteRouteTable& SuiteRoutes() {
  static const TSuiteRouteTable table = BuildSuiteRoutes();
  return table;
}

const TSuiteRoute* FindSuiteRoute(const std::string& method, const std::string& path) {
  for (const TSuiteRoute& route : SuiteRoutes()) {
    if (route.path != path) continue;
    if (std::find(route.methods.begin(), route.methods.end(), method) != route.methods.end())
      return &route;
  }
  return nullptr;
}

std::optional<Json> ParseSuiteBody(const std::string& body) {
  std::string trimmed = Trim(body);
  if (trimmed.empty()) return Json::object();
  if (JsonNestsTooDeep(trimmed)) return std::nullopt;
  Json parsed = Json::parse(trimmed, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return Json::object();
  return parsed;  // moved: a parsed body is never copied
}

}  // namespace tavora
