/*
 * Adds the three support rows, each a POST with a JSON body. Each handler captures its own copy of
 * the services bundle and forwards the request body to the matching submit function. Tickets and
 * provider requests need create access, while error reports are open.
 */
#include "suite/support/routes.h"

#include "suite/outbound_services.h"
#include "suite/support/error_report.h"
#include "suite/support/provider_request.h"
#include "suite/support/support_tickets.h"

namespace tavora {

void AddSupportRoutes(TRouteTable& table, const TOutboundServices& support) {
  table.push_back({"POST",
                   "/api/tavora/support-ticket",
                   {TAccessNeed::Create},
                   TBodyKind::Json,
                   [support](const TRouteCall& request) {
                     return SubmitSupportTicket(support, request.body);
                   }});
  // The display reports its own errors also on the sign-in screen, before any session.
  table.push_back(
      {"POST",
       "/api/tavora/error-report",
       {TAccessNeed::Open},
       TBodyKind::Json,
       [support](const TRouteCall& request) { return SubmitErrorReport(support, request.body); }});
  // Provider requests end up as tickets, so this row needs the same access as the ticket row.
  table.push_back({"POST",
                   "/api/tavora/provider-request",
                   {TAccessNeed::Create},
                   TBodyKind::Json,
                   [support](const TRouteCall& request) {
                     return SubmitProviderRequest(support, request.body);
                   }});
}

}  // namespace tavora
