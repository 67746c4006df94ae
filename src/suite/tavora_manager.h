// TTavoraManager: the single object behind every suite service.
//
// Owns the installation's identity, the data-folder JSON stores, the manager lock, the staff
// session table, the update fields, the cached hardware scan, the outbound client and the
// background threads. Created once by the composition root (main) and freed after the server.
//
// Thread safety: identity accessors are immutable after construction. Every read-modify-write of
// a store, and every access to the public state fields below, happens while Lock() is held. The
// lock is recursive, so a helper that takes it may be called by code that already holds it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/json_read.h"
#include "http/http_types.h"
#include "http/refusal.h"
#include "http/route_decl.h"
#include "suite/access/session_table.h"
#include "suite/access/sign_in_throttle.h"
#include "suite/deployment.h"
#include "suite/json_store.h"
#include "suite/outbound_client.h"
#include "suite/rate_window.h"
#include "suite/updates/update_target.h"

namespace tavora {

// Desktop actions the manager performs; replaceable so tests never open a browser or a toast.
// Set them before the manager serves requests.
struct TDesktopActions {
  std::function<bool(const std::string& url)> open_url;
  std::function<bool(const std::string& title, const std::string& body)> show_notification;
  // Asks the program to end in order soon (after the current answer has gone out).
  std::function<void()> end_program;
};

// Timing of the background threads; tests shorten them.
struct TManagerTiming {
  int scheduler_tick_ms = 20000;  // backup tick; every third tick runs the background cycle
  int one_shot_delay_ms = 1200;   // pause before the one-shot background cycle
};

class TTavoraManager {
 public:
  // slug is trimmed and lower-cased, name trimmed; base_dir gets a trailing '/'. Creates the
  // data, updates and backups folders and starts the scheduler thread.
  // desktop: what opening an address and showing a notification do; the program passes the
  // desktop's own actions, tests pass recorders. Empty actions do nothing.
  TTavoraManager(const std::string& slug, const std::string& name, const std::string& base_dir,
                 uint16_t port, TDesktopActions desktop = {}, TManagerTiming timing = {});
  // Stops and joins the scheduler and every one-shot thread (waits are interrupted at once).
  ~TTavoraManager();

  TTavoraManager(const TTavoraManager&) = delete;
  TTavoraManager& operator=(const TTavoraManager&) = delete;

  const std::string& AppSlug() const { return app_slug_; }
  const std::string& AppName() const { return app_name_; }
  const std::string& BaseDir() const { return base_dir_; }  // ends with '/'
  uint16_t Port() const { return port_.load(); }
  // The server moved to another port because the preferred one was taken.
  void SetPort(uint16_t port) { port_.store(port); }
  const std::string& MachineId() const { return machine_id_; }
  const std::string& LanAddress() const { return lan_address_; }
  std::recursive_mutex& Lock() const { return lock_; }

  // The deployment settings (deployment.json beside the program), shared with the client.
  const TDeploymentSettings& Deployment() const { return outbound_.Settings(); }
  TOutboundClient& Outbound() { return outbound_; }
  TDesktopActions& Desktop() { return desktop_; }

  // BaseDir + "data/" + file.
  std::string DataPath(const std::string& file_name) const;
  // BaseDir + "backups" (no trailing slash).
  std::string BackupsFolder() const;
  // The vendor service base (TAVORA_API_BASE wins over the deployment settings).
  std::string ApiBase() const;
  // TAVORA_MSPACE_URL, else the integration settings' "mspaceEndpoint" (when integrations is
  // given and the value is not blank), else the default send-text address.
  std::string MspaceEndpoint(const Json* integrations) const;

  // The store's document, or a fresh default when the file is missing, unreadable, not JSON or
  // of the wrong root. Sealed members come back opened. Call with Lock() held when the result
  // feeds a save.
  Json LoadJsonStore(TStore store) const;
  // Rewrites the store's file atomically, sealing its secret members. Raises on failure; the
  // old file then stays as it was.
  void SaveJsonStore(TStore store, const Json& doc) const;
  // Under the lock: inserts entry at the front of a list store, keeps at most cap entries, saves.
  void PrependCapped(TStore store, Json entry, size_t cap);

  // The access configuration (staff accounts, roles, whether access control is on) as last
  // saved: read from its file at the first call, then kept in memory and replaced by every save
  // of the store, so the request gate reads it with no file reading and no shared lock. A
  // restore that writes the data folder's files itself calls StoresReplacedOnDisk after.
  std::shared_ptr<const Json> AccessConfiguration() const;
  void StoresReplacedOnDisk();

  // The staff-access gate in front of every route: need is the need the request's row declares,
  // method the request's, token the caller's session token (SessionTokenOf). Reads the access
  // configuration in memory: no file, no shared lock.
  // The refusal when the gate stops the request; nullopt when it passes.
  std::optional<TRefusal> CheckAccess(TAccessNeed need, const std::string& method,
                                      const std::string& token) const;

  // Starts a one-shot thread that waits briefly, then runs one background cycle.
  void StartBackgroundCheck();
  // One pass of background work; returns at once while another pass runs.
  void BackgroundCycle();
  // Number of background cycles that have begun (for tests and diagnostics).
  int BackgroundCyclesStarted() const { return cycles_started_.load(); }

  // State guarded by Lock().
  std::string UpdateStatus = "up_to_date";  // up_to_date, checking, downloading, ...
  std::string LatestVersion;                // the vendor's newest version; ours at start
  std::string ReleaseNotes;
  std::string PendingUpdateScript;  // full path of a prepared update script, or empty
  // The program an update replaces and its start arguments; set before serving requests.
  TUpdateTarget UpdateTarget;
  std::string HardwareCache = R"({"printers":[],"modems":[]})";
  // A lookup marks its session used, also through a const manager.
  mutable TSessionTable Sessions;
  TSignInThrottle SignInThrottle;     // wrong-PIN counts per account
  TSignInThrottle AdminPinThrottle;   // wrong administrator PINs of the access save
  // Addresses opened on the shop's PC for callers: at most five a minute.
  TRateWindow OpenUrlRate{5, std::chrono::minutes(1)};

  // Serialises changes to the customer list and the business profile (their own lock, so a
  // save of thousands of customers holds up no other route; taken after Lock() when both are).
  std::mutex& CustomersLock() const { return customers_lock_; }

 private:
  Json StoreDefault(TStore store) const;
  void SchedulerLoop();
  void BackupTick();
  // Waits up to ms; false when shutdown interrupted the wait.
  bool WaitOrStop(int ms);

  std::string app_slug_;
  std::string app_name_;
  std::string base_dir_;
  std::atomic<uint16_t> port_;
  mutable std::recursive_mutex lock_;
  mutable std::mutex customers_lock_;
  mutable std::mutex access_lock_;  // guards access_ (held only to copy or swap it)
  mutable std::shared_ptr<const Json> access_;
  std::string machine_id_;
  std::string lan_address_;
  TOutboundClient outbound_;
  TDesktopActions desktop_;
  TManagerTiming timing_;

  bool cycle_running_ = false;  // guarded by lock_
  std::atomic<int> cycles_started_{0};

  std::mutex thread_mutex_;  // guards stopping_ and one_shots_
  std::condition_variable wake_;
  bool stopping_ = false;
  struct TOneShot {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::list<TOneShot> one_shots_;
  std::thread scheduler_;
};

}  // namespace tavora
