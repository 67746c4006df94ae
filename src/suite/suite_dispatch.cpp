// HandleRequest: the suite route table behind the request gate.
#include "common/text.h"
#include "http/refusal.h"
#include "suite/suite_routes.h"
#include "suite/tavora_manager.h"

namespace tavora {

std::optional<TApiReply> TTavoraManager::HandleRequest(const TApiRequest& request) {
  // No value means this manager does not answer paths outside /api/tavora/.
  if (!StartsWith(request.path, "/api/tavora/")) return std::nullopt;
  const TSuiteRoute* route = FindSuiteRoute(request.method, request.path);
  if (!route) return RefusalAnswer({TRefusalKind::NotFound, "Requested action is not available."});
  TSuiteRequest suite_request{request};
  // Only routes that read a body have it parsed, and a parse failure is refused as a bad request
  // before the handler runs.
  if (route->reads_body) {
    std::optional<Json> body = ParseSuiteBody(request.body);
    if (!body) return RefusalAnswer({TRefusalKind::BadRequest, kBodyTooDeepMessage});
    suite_request.body = std::move(*body);
  }
  return route->handler(*this, suite_request);
}

}  // namespace tavora
