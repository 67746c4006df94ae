// The request pipeline of the program, in its fixed order: cross-site guard, user-interface
// files, staff-access gate, suite routes, salon routes (under the salon lock).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "http/pipeline.h"
#include "http/route_decl.h"

namespace tavora {

class TSalonStage;
class TStaticFiles;
class TTavoraManager;

// The need declared by the route row that serves method and path (suite table first, then the
// salon table); nullopt when no row serves them.
std::optional<TAccessNeed> DeclaredNeed(const std::string& method, const std::string& path);

// The declaration of the route row that serves method and path (its body limit and sink); an
// undeclared one, with the default limit and no sink, when no row serves them.
TRouteDecl DeclaredRoute(const std::string& method, const std::string& path);
// The largest body limit any row declares (at least kDefaultMaxBodyBytes).
size_t LargestBodyLimit();
// What a request must pass before a large or streamed body is read: the cross-site guard and the
// staff-access gate, on the request without its body (its token from the query or the header).
using TGateBeforeBody = std::function<std::optional<TApiReply>(const TApiRequest& head)>;
TGateBeforeBody BuildGateBeforeBody(const std::string& machine_name, TTavoraManager& manager);

// Every argument must outlive the pipeline. machine_name is this machine's host name, for the
// cross-site guard.
TRequestPipeline BuildRequestPipeline(const std::string& machine_name, const TStaticFiles& files,
                                      TTavoraManager& manager, TSalonStage& salon);

}  // namespace tavora
