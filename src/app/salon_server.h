// The server side of the program, put together: the suite manager, the salon routes over the
// records store, the user-interface files, the request pipeline and the HTTP server thread.
// Built by main and by the HTTP-level tests the same way.
#pragma once

#include <cstdint>
#include <future>
#include <string>

#include "api/api_thread.h"
#include "api/salon_stage.h"
#include "http/pipeline.h"
#include "http/route_table.h"
#include "http/static_files.h"
#include "suite/tavora_manager.h"

namespace tavora {

class TSalonSpaDB;

inline constexpr const char* kAppSlug = "tavora-salon-spa";
inline constexpr const char* kAppName = "Tavora Salon: Barber & Spa";

class TSalonServer {
 public:
  // store is not owned and must outlive this object; app_folder ends with '/'.
  TSalonServer(TSalonSpaDB& store, const std::string& app_folder, uint16_t preferred_port,
               TDesktopActions desktop, TManagerTiming timing = {});
  // Stops the server and waits for every connection before the manager is freed.
  ~TSalonServer();

  TSalonServer(const TSalonServer&) = delete;
  TSalonServer& operator=(const TSalonServer&) = delete;

  // Starts binding and serving, and the manager's one-shot background check.
  void Start();
  // Ready once binding has ended: the port served, or 0.
  std::shared_future<uint16_t> BoundPort() const { return server_.BoundPort(); }
  uint16_t Port() const { return server_.Port(); }
  bool Listening() const { return server_.Listening(); }
  // Stops accepting and waits for the server thread; safe to call more than once.
  void Stop();

  TTavoraManager& Manager() { return manager_; }
  TSalonStage& Salon() { return salon_; }
  const TRequestPipeline& Pipeline() const { return pipeline_; }
  const TRouteIndex& Routes() const { return routes_; }

 private:
  // Declared in the order of building; freed in reverse, so the server ends first.
  TTavoraManager manager_;
  TSalonStage salon_;
  TRouteIndex routes_;
  TStaticFiles files_;
  TRequestPipeline pipeline_;
  TSalonSpaApiThread server_;
};

}  // namespace tavora
