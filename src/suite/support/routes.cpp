#include "suite/support/routes.h"

#include "suite/support/error_report.h"
#include "suite/support/provider_request.h"
#include "suite/support/support_tickets.h"

namespace tavora {

void AddSupportRoutes(TRouteTable& table, TTavoraManager& manager) {
  table.push_back({"POST",
                   "/api/tavora/support-ticket",
                   {TAccessNeed::Create},
                   TBodyKind::Json,
                   [&manager](const TRouteCall& request) {
                     return SubmitSupportTicket(manager, request.body);
                   }});
  // The display reports its own errors also on the sign-in screen, before any session.
  table.push_back(
      {"POST",
       "/api/tavora/error-report",
       {TAccessNeed::Open},
       TBodyKind::Json,
       [&manager](const TRouteCall& request) { return SubmitErrorReport(manager, request.body); }});
  table.push_back({"POST",
                   "/api/tavora/provider-request",
                   {TAccessNeed::Create},
                   TBodyKind::Json,
                   [&manager](const TRouteCall& request) {
                     return SubmitProviderRequest(manager, request.body);
                   }});
}

}  // namespace tavora
