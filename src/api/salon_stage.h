// The last stage of the request pipeline: the salon routes. Routes that change records run one
// at a time under the salon lock, on the store's write connection; GET routes run on its read
// connection without the salon lock, so a snapshot never holds up a checkout.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "http/http_types.h"

namespace tavora {

class TSalonSpaDB;
struct TSalonRoute;

class TSalonStage {
 public:
  // store is not owned and must outlive this object; app_folder ends with '/'.
  TSalonStage(TSalonSpaDB& store, std::string app_folder);

  // Runs the salon route of the request (a GET on the read connection, any other under the
  // salon lock); 404 "Route not found." when no
  // row matches. Exceptions of a route leave to the pipeline.
  TApiReply Serve(const TApiRequest& request);

  // Runs work with the store under the salon lock, for suite features that touch the records.
  // Lock order: a caller may hold the manager lock, never the other way round.
  void WithStore(const std::function<void(TSalonSpaDB&)>& work);

 private:
  TApiReply ServeRead(const TSalonRoute& route, const TApiRequest& request);

  TSalonSpaDB& store_;
  std::string app_folder_;
  std::mutex lock_;
};

}  // namespace tavora
