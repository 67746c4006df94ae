// The request pipeline of the program, in its fixed order: cross-site guard, user-interface
// files, then the route table (the request's row, its body parsed once by the row's kind, the
// staff-access gate on the row's need, the row's handler).
#pragma once

#include <functional>
#include <optional>

#include "http/pipeline.h"
#include "http/route_table.h"

namespace tavora {

class TSalonStage;
class TStaticFiles;
class TAccessService;
class TTavoraManager;

// Every row of the program: the suite's, then the salon's. Their handlers use manager and salon,
// which must outlive them.
TRouteTable BuildRouteTable(TTavoraManager& manager, TSalonStage& salon);

// The answer of the route table to request: nullopt for a path outside "/api/tavora/" that no
// row serves (the pipeline answers it "Route not found."). The row is the one the server found
// (request.routed), else it is looked up here.
std::optional<TApiReply> ServeRoute(const TRouteIndex& routes, const TAccessService& access,
                                    const TApiRequest& request);

// What a request must pass before a large or streamed body is read: the cross-site guard, a
// row that serves it, and the staff-access gate on the request without its body (its token from
// the query or the header).
using TGateBeforeBody = std::function<std::optional<TApiReply>(const TApiRequest& head)>;
TGateBeforeBody BuildGateBeforeBody(const std::string& machine_name, const TRouteIndex& routes,
                                    const TAccessService& access);

// Every argument must outlive the pipeline. machine_name is this machine's host name, for the
// cross-site guard.
TRequestPipeline BuildRequestPipeline(const std::string& machine_name, const TStaticFiles& files,
                                      const TRouteIndex& routes, const TAccessService& access);

}  // namespace tavora
