#include "app/request_pipeline.h"

#include "api/salon_routes.h"
#include "api/salon_stage.h"
#include "common/text.h"
#include "http/cross_site_guard.h"
#include "http/static_files.h"
#include "store/confirmed_payments.h"
#include "suite/customers/setup_checklist.h"
#include "suite/request_gate.h"
#include "suite/suite_routes.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

const TRoute* RouteOf(const TRouteIndex& routes, const TApiRequest& request) {
  return request.routed ? request.route : routes.Find(request.method, request.path);
}

// A suite path that no row serves; other paths fall through to the pipeline's own answer.
std::optional<TApiReply> NoRow(const TApiRequest& request) {
  if (!StartsWith(request.path, "/api/tavora/")) return std::nullopt;
  return RefusalAnswer({TRefusalKind::NotFound, "Requested action is not available."});
}

std::optional<TApiReply> GateRefusal(const TAccessService& access, const TRoute& route,
                                     const TRouteCall& call) {
  std::optional<TRefusal> refused =
      CheckAccess(access, route.decl.need, call.raw.method, SessionTokenOf(call));
  if (!refused) return std::nullopt;
  return RefusalAnswer(*refused);
}

// The salon rows ask the staff-access gate about their caller through the access service.
TCaller CallerOf(const TAccessService& access) {
  return {.refusal =
              [&access](TAccessNeed need, const std::string& method, const TRouteCall& call) {
                return CheckAccess(access, need, method, SessionTokenOf(call));
              },
          .name = [&access](const TRouteCall& call) {
            return SignedInName(access, SessionTokenOf(call));
          }};
}

// A payment Paystack confirmed is kept in the records, where the sale that names it claims it.
TPaymentConfirmed KeepConfirmedPayments(TSalonStage& salon) {
  return [&salon](const std::string& reference, double amount_kes) {
    salon.WithStore(
        [&](TSalonSpaDB& store) { RecordConfirmedPayment(store, reference, amount_kes); });
  };
}

}  // namespace

TRouteTable BuildRouteTable(TTavoraManager& manager, TSalonStage& salon) {
  TRouteTable table;
  AddSuiteRoutes(table, manager, KeepConfirmedPayments(salon));
  TJsonStores& stores = manager.Stores();
  // The first-run checklist: a shop setting out from the sample details starts with its shop
  // type open; a preset ticks it (setup_checklist.h).
  AddSalonRoutes(table, salon, CallerOf(manager.Access()),
                 {.settings_saved = [&stores] { KeepSetupChecklist(stores, false); },
                  .preset_applied = [&stores] { MarkShopTypeChosen(stores); }});
  return table;
}

std::optional<TApiReply> ServeRoute(const TRouteIndex& routes, const TAccessService& access,
                                    const TApiRequest& request) {
  const TRoute* route = RouteOf(routes, request);
  if (!route) return NoRow(request);
  TParsedBody parsed = ParseRouteBody(*route, request.body);
  const TRouteCall call{request, std::move(parsed.body)};
  // The gate answers first: a caller it stops learns nothing of what the body was.
  if (std::optional<TApiReply> refused = GateRefusal(access, *route, call)) return refused;
  if (parsed.refusal) return RefusalAnswer(*parsed.refusal);
  return route->handler(call);
}

TGateBeforeBody BuildGateBeforeBody(const std::string& machine_name, const TRouteIndex& routes,
                                    const TAccessService& access) {
  return [machine_name, &routes, &access](const TApiRequest& head) -> std::optional<TApiReply> {
    if (std::optional<TApiReply> refused = RefuseCrossSite(head, machine_name)) return refused;
    const TRoute* route = RouteOf(routes, head);
    if (!route) {
      std::optional<TApiReply> none = NoRow(head);
      return none ? none : RefusalAnswer({TRefusalKind::NotFound, kRouteNotFoundMessage});
    }
    return GateRefusal(access, *route, TRouteCall{head});
  };
}

TRequestPipeline BuildRequestPipeline(const std::string& machine_name, const TStaticFiles& files,
                                      const TRouteIndex& routes, const TAccessService& access) {
  TRequestPipeline pipeline;
  pipeline.Add("cross-site guard", [machine_name](const TApiRequest& request) {
    return RefuseCrossSite(request, machine_name);
  });
  pipeline.Add("ui files", [&files](const TApiRequest& request) { return files.Serve(request); });
  pipeline.Add("routes", [&routes, &access](const TApiRequest& request) {
    return ServeRoute(routes, access, request);
  });
  return pipeline;
}

}  // namespace tavora
