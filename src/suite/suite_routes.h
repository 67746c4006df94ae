// The suite route table: every "/api/tavora/" route with its methods, input and declared access
// need. Each feature adds its rows through an Add...Routes function called from
// BuildSuiteRoutes().
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "http/http_types.h"
#include "http/route_decl.h"

namespace tavora {

class TTavoraManager;

struct TSuiteRequest {
  const TApiRequest& raw;
  // Routes that read the body get it as an object: empty when the body is empty, not JSON or
  // not an object. Other routes see an empty object.
  Json body = Json::object();

  // Query parameter as sent (not decoded); empty when absent.
  std::string Query(std::string_view name) const;
};

using TSuiteHandler = std::function<TApiReply(TTavoraManager&, const TSuiteRequest&)>;

struct TSuiteRoute {
  std::vector<std::string> methods;  // exact, e.g. {"GET"} or {"GET", "POST"}
  std::string path;                  // exact
  bool reads_body = false;
  TRouteDecl decl;
  TSuiteHandler handler;
};

using TSuiteRouteTable = std::vector<TSuiteRoute>;

const TSuiteRouteTable& SuiteRoutes();
// First row whose method and path match exactly; nullptr when none.
const TSuiteRoute* FindSuiteRoute(const std::string& method, const std::string& path);

// Answer to a body whose arrays and objects nest deeper than the JSON readers allow.
extern const char* const kBodyTooDeepMessage;

// Parses a request body the way body routes receive it (never raises): an empty body, text
// that is not JSON or a value that is not an object give an empty object; text that nests too
// deep gives nullopt (the dispatcher refuses it).
std::optional<Json> ParseSuiteBody(const std::string& body);

}  // namespace tavora
