#include "suite/support/routes.h"

#include "suite/support/error_report.h"
#include "suite/support/provider_request.h"
#include "suite/support/support_tickets.h"

namespace tavora {

void AddSupportRoutes(TSuiteRouteTable& table) {
  table.push_back({{"POST"},
                   "/api/tavora/support-ticket",
                   true,
                   {TAccessNeed::Create},
                   [](TTavoraManager& manager, const TSuiteRequest& request) {
                     return SubmitSupportTicket(manager, request.body);
                   }});
  // The display reports its own errors also on the sign-in screen, before any session.
  table.push_back({{"POST"},
                   "/api/tavora/error-report",
                   true,
                   {TAccessNeed::Open},
                   [](TTavoraManager& manager, const TSuiteRequest& request) {
                     return SubmitErrorReport(manager, request.body);
                   }});
  table.push_back({{"POST"},
                   "/api/tavora/provider-request",
                   true,
                   {TAccessNeed::Create},
                   [](TTavoraManager& manager, const TSuiteRequest& request) {
                     return SubmitProviderRequest(manager, request.body);
                   }});
}

}  // namespace tavora
