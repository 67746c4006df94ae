#include "app/request_pipeline.h"

#include <algorithm>

#include "api/salon_routes.h"
#include "api/salon_stage.h"
#include "http/cross_site_guard.h"
#include "http/static_files.h"
#include "suite/suite_routes.h"
#include "suite/tavora_manager.h"

namespace tavora {

namespace {

// The declaration of the row that serves method and path, suite rows first; null when none does.
const TRouteDecl* FindDeclaration(const std::string& method, const std::string& path) {
  if (const TSuiteRoute* route = FindSuiteRoute(method, path)) return &route->decl;
  if (const TSalonRoute* route = FindSalonRoute(method, path)) return &route->decl;
  return nullptr;
}

std::optional<TApiReply> AccessGate(TTavoraManager& manager, const TApiRequest& request) {
  TGateResult gate = manager.CheckRequestAccess(request.method, request.path, request.query,
                                                request.body,
                                                DeclaredNeed(request.method, request.path),
                                                request.Header(kSessionTokenHeader));
  if (!gate.blocked) return std::nullopt;
  return SendJson(gate.body, gate.status);
}

}  // namespace

std::optional<TAccessNeed> DeclaredNeed(const std::string& method, const std::string& path) {
  const TRouteDecl* decl = FindDeclaration(method, path);
  return decl ? std::optional<TAccessNeed>(decl->need) : std::nullopt;
}

TRouteDecl DeclaredRoute(const std::string& method, const std::string& path) {
  const TRouteDecl* decl = FindDeclaration(method, path);
  return decl ? *decl : TRouteDecl();
}

TGateBeforeBody BuildGateBeforeBody(const std::string& machine_name, TTavoraManager& manager) {
  return [machine_name, &manager](const TApiRequest& head) -> std::optional<TApiReply> {
    if (std::optional<TApiReply> refused = RefuseCrossSite(head, machine_name)) return refused;
    return AccessGate(manager, head);
  };
}

size_t LargestBodyLimit() {
  size_t largest = kDefaultMaxBodyBytes;
  for (const TSuiteRoute& route : SuiteRoutes()) largest = std::max(largest, route.decl.BodyLimit());
  for (const TSalonRoute& route : SalonRoutes()) largest = std::max(largest, route.decl.BodyLimit());
  return largest;
}

TRequestPipeline BuildRequestPipeline(const std::string& machine_name, const TStaticFiles& files,
                                      TTavoraManager& manager, TSalonStage& salon) {
  TRequestPipeline pipeline;
  pipeline.Add("cross-site guard", [machine_name](const TApiRequest& request) {
    return RefuseCrossSite(request, machine_name);
  });
  pipeline.Add("ui files", [&files](const TApiRequest& request) { return files.Serve(request); });
  pipeline.Add("access gate",
               [&manager](const TApiRequest& request) { return AccessGate(manager, request); });
  pipeline.Add("suite routes",
               [&manager](const TApiRequest& request) { return manager.HandleRequest(request); });
  pipeline.Add("salon routes", [&salon](const TApiRequest& request) {
    return std::optional<TApiReply>(salon.Serve(request));
  });
  return pipeline;
}

}  // namespace tavora
