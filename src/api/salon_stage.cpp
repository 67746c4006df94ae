#include "api/salon_stage.h"

#include "api/salon_routes.h"
#include "http/refusal.h"
#include "store/salon_db.h"

namespace tavora {

TSalonStage::TSalonStage(TSalonSpaDB& store, std::string app_folder)
    : store_(store), app_folder_(std::move(app_folder)) {}

TApiReply TSalonStage::Serve(const TApiRequest& request) {
  const std::string path = request.path.empty() ? "/" : request.path;
  const TSalonRoute* route = FindSalonRoute(request.method, path);
  if (!route) return RefusalAnswer({TRefusalKind::NotFound, "Route not found."});
  if (route->method == "GET") return ServeRead(*route, request);
  std::lock_guard<std::mutex> guard(lock_);
  TSalonRouteContext context{store_, app_folder_};
  return route->handler(context, request);
}

// GET routes change nothing, so they run on the read connection and never wait for a sale.
TApiReply TSalonStage::ServeRead(const TSalonRoute& route, const TApiRequest& request) {
  TApiReply reply;
  store_.WithReader([&](TSalonSpaDB& reader) {
    TSalonRouteContext context{reader, app_folder_};
    reply = route.handler(context, request);
  });
  return reply;
}

void TSalonStage::WithStore(const std::function<void(TSalonSpaDB&)>& work) {
  std::lock_guard<std::mutex> guard(lock_);
  work(store_);
}

}  // namespace tavora
