// The salon route table: exact method and path; GET routes read through the store's read
// connection, the others run under the salon lock. Each row declares the access it needs;
// the request gate reads it from here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "http/http_types.h"
#include "http/route_decl.h"

namespace tavora {

class TSalonSpaDB;

// What a salon route may use: for a GET route the read-only connection (inside one read
// transaction), for the others the write store with the salon lock held.
struct TSalonRouteContext {
  TSalonSpaDB& store;
  const std::string& root_folder;  // application folder, ends with '/'
};

using TSalonHandler = std::function<TApiReply(TSalonRouteContext&, const TApiRequest&)>;

struct TSalonRoute {
  std::string method;
  std::string path;
  TRouteDecl decl;
  TSalonHandler handler;
};

using TSalonRouteTable = std::vector<TSalonRoute>;

// Every salon route of the program, in table order.
const TSalonRouteTable& SalonRoutes();

// Finds the route for method and path (both exact); nullptr when none matches.
const TSalonRoute* FindSalonRoute(const std::string& method, const std::string& path);

}  // namespace tavora
