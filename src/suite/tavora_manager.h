// TTavoraManager: the single object behind every suite service.
//
// Owns the installation's identity and the services behind the suite routes: the data-folder
// JSON stores, the access service (sessions, throttles, the access configuration), the update
// state, the cached hardware scan, the outbound client and the background jobs. Created once by
// the composition root (app/salon_server.cpp), which also adds the features' store defaults and
// background steps, and freed after the server.
//
// Thread safety: identity accessors are immutable after construction, and so is the database
// swap. Each piece of shared state has an owner with a private lock of its own (the stores: one
// per store). None of these locks is recursive, and none is held over an outbound call or a PIN
// hash.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/json_read.h"
#include "http/http_types.h"
#include "http/refusal.h"
#include "http/route_decl.h"
#include "suite/access_service.h"
#include "suite/background_jobs.h"
#include "suite/database_swap.h"
#include "suite/deployment.h"
#include "suite/desktop_actions.h"
#include "suite/hardware_cache.h"
#include "suite/json_stores.h"
#include "suite/outbound_client.h"
#include "suite/rate_window.h"
#include "suite/shop_identity.h"
#include "suite/update_state.h"

namespace tavora {

class TTavoraManager {
 public:
  // slug is trimmed and lower-cased, name trimmed; base_dir gets a trailing '/'. Creates the
  // data, updates and backups folders and starts the scheduler thread (with no steps: the
  // composition root adds the features' store defaults and background steps).
  // desktop: what opening an address and showing a notification do; the program passes the
  // desktop's own actions, tests pass recorders. Empty actions do nothing.
  // database_swap: how a restore replaces the open records database (empty: the file is
  // replaced as it lies).
  TTavoraManager(const std::string& slug, const std::string& name, const std::string& base_dir,
                 uint16_t port, TDesktopActions desktop = {}, TManagerTiming timing = {},
                 TDatabaseFileSwap database_swap = {});
  // Stops and joins the background threads first (waits are interrupted at once).
  ~TTavoraManager() = default;

  TTavoraManager(const TTavoraManager&) = delete;
  TTavoraManager& operator=(const TTavoraManager&) = delete;

  // Fixed at construction; features that need several of its members take it whole.
  const TShopIdentity& Identity() const { return identity_; }
  const std::string& AppSlug() const { return identity_.slug; }
  const std::string& AppName() const { return identity_.name; }
  const std::string& BaseDir() const { return identity_.base_dir; }  // ends with '/'
  uint16_t Port() const { return port_.load(); }
  // The server moved to another port because the preferred one was taken.
  void SetPort(uint16_t port) { port_.store(port); }
  const std::string& MachineId() const { return identity_.machine_id; }
  const std::string& LanAddress() const { return identity_.lan_address; }

  // The deployment settings (deployment.json beside the program), shared with the client.
  const TDeploymentSettings& Deployment() const { return outbound_.Settings(); }
  TOutboundClient& Outbound() { return outbound_; }
  TDesktopActions& Desktop() { return desktop_; }
  // Fixed at construction.
  const TDatabaseFileSwap& DatabaseSwap() const { return database_swap_; }

  // The data-folder JSON stores, each with its own lock (json_stores.h).
  TJsonStores& Stores() { return stores_; }
  // Shorthands for TJsonStores::Load, Save and PrependCapped. A read-modify-write goes through
  // Stores().Update or Stores().Hold, so it runs under the store's lock.
  Json LoadJsonStore(TStore store) const { return stores_.Load(store); }
  void SaveJsonStore(TStore store, const Json& doc) { stores_.Save(store, doc); }
  void PrependCapped(TStore store, Json entry, size_t cap) {
    stores_.PrependCapped(store, std::move(entry), cap);
  }

  // Sessions, sign-in throttles and the access configuration as last saved.
  TAccessService& Access() { return access_; }
  const TAccessService& Access() const { return access_; }
  // The access configuration as last saved (TAccessService::Configuration), so the request gate
  // reads it with no file reading and no store lock. A restore that writes the data folder's
  // files itself makes the access service forget it after, as StoresReplacedOnDisk does.
  std::shared_ptr<const Json> AccessConfiguration() const { return access_.Configuration(); }
  void StoresReplacedOnDisk() { access_.ForgetConfiguration(); }

  // The background threads; the features' steps are added by the composition root.
  TBackgroundJobs& Background() { return jobs_; }
  // Starts a one-shot thread that waits briefly, then runs one background cycle.
  void StartBackgroundCheck() { jobs_.StartOneShot(); }
  // One pass of background work; returns at once while another pass runs.
  void BackgroundCycle() { jobs_.RunCycle(); }
  // Number of background cycles that have begun (for tests and diagnostics).
  int BackgroundCyclesStarted() const { return jobs_.CyclesStarted(); }

  // The program's own update: status, newest version, notes and the script waiting to run.
  TUpdateState& Updates() { return updates_; }
  const TUpdateState& Updates() const { return updates_; }
  // The last hardware scan's answer.
  THardwareCache& Hardware() { return hardware_; }
  const THardwareCache& Hardware() const { return hardware_; }
  // The turns for addresses opened on the shop's PC for callers: five a minute, shared by every
  // route that opens one.
  TRateWindow& OpenUrlTurns() { return open_url_rate_; }

 private:
  TShopIdentity identity_;
  std::atomic<uint16_t> port_;
  TJsonStores stores_;
  TOutboundClient outbound_;
  TDesktopActions desktop_;
  TDatabaseFileSwap database_swap_;
  TAccessService access_;
  TUpdateState updates_;
  THardwareCache hardware_;
  // Addresses opened on the shop's PC for callers: at most five a minute.
  TRateWindow open_url_rate_{5, std::chrono::minutes(1)};

  // Last, so its threads are stopped and joined before any state their steps use is freed.
  TBackgroundJobs jobs_;
};

}  // namespace tavora
