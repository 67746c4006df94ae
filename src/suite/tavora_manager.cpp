#include "suite/tavora_manager.h"

#include <cstdlib>
#include <filesystem>

#include "common/text.h"
#include "platform/network_address.h"
#include "suite/access/rbac_config.h"
#include "suite/backups/routes.h"
#include "suite/integrations.h"
#include "suite/leftover_files.h"
#include "suite/suite_helpers.h"
#include "suite/sync/cloud_sync.h"
#include "suite/support/support_tickets.h"
#include "suite/updates/update_check.h"

namespace tavora {
namespace {

// Each background step is isolated: one that fails never skips the next.
template <typename TStep>
void RunCycleStep(TStep step) {
  try {
    step();
  } catch (...) {
  }
}

std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  return folder;
}

}  // namespace

TTavoraManager::TTavoraManager(const std::string& slug, const std::string& name,
                               const std::string& base_dir, uint16_t port, TDesktopActions desktop,
                               TManagerTiming timing, TDatabaseFileSwap database_swap)
    : app_slug_(LowerAscii(Trim(slug))),
      app_name_(Trim(name)),
      base_dir_(WithTrailingSlash(base_dir)),
      port_(port),
      machine_id_(ComputeMachineId(base_dir_)),
      lan_address_(DetectLanAddress()),
      stores_(base_dir_ + "data/"),
      outbound_(LoadDeploymentSettings(base_dir_)),
      desktop_(std::move(desktop)),
      timing_(timing),
      database_swap_(std::move(database_swap)),
      access_([this] { return LoadJsonStore(TStore::Rbac); }),
      updates_(kTavoraVersion) {
  stores_.SetDefault(TStore::Integrations, [this] { return StoreDefault(TStore::Integrations); });
  stores_.SetDefault(TStore::Rbac, [this] { return StoreDefault(TStore::Rbac); });
  // Every save of the access store replaces the configuration the request gate reads: the saved
  // document itself, or the default when it would not read back as an access configuration.
  stores_.SetSavedHook([this](TStore store, const Json& doc) {
    if (store != TStore::Rbac) return;
    access_.ConfigurationSaved(
        std::make_shared<const Json>(doc.is_object() ? doc : stores_.Default(store)));
  });
  for (const char* folder : {"data", "updates", "backups"})
    std::filesystem::create_directories(base_dir_ + folder);
  RemoveLeftoverTemporaryFiles(base_dir_);
  scheduler_ = std::thread([this] { SchedulerLoop(); });
}

TTavoraManager::~TTavoraManager() {
  {
    std::lock_guard<std::mutex> guard(thread_mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (scheduler_.joinable()) scheduler_.join();
  // No new one-shot can start once stopping_ is set, so the list is stable now.
  for (TOneShot& one_shot : one_shots_)
    if (one_shot.thread.joinable()) one_shot.thread.join();
}

std::string TTavoraManager::DataPath(const std::string& file_name) const {
  return base_dir_ + "data/" + file_name;
}

std::string TTavoraManager::BackupsFolder() const { return base_dir_ + "backups"; }

std::string TTavoraManager::ApiBase() const { return VendorApiBase(Deployment()); }

std::string TTavoraManager::MspaceEndpoint(const Json* integrations) const {
  const char* env = std::getenv("TAVORA_MSPACE_URL");
  std::string from_env = TrimTrailingSlash(env ? env : "");
  if (!from_env.empty()) return from_env;
  if (integrations) {
    std::string stored = TrimTrailingSlash(JsonTextOr(*integrations, "mspaceEndpoint", ""));
    if (!stored.empty()) return stored;
  }
  return DefaultMspaceEndpoint(Deployment());
}

Json TTavoraManager::StoreDefault(TStore store) const {
  switch (store) {
    case TStore::Integrations: return IntegrationDefaults(DefaultMspaceEndpoint(Deployment()));
    case TStore::Notifications:
    case TStore::SmsLog:
    case TStore::Tickets:
    case TStore::Customers: return Json::array();
    case TStore::Rbac: return DefaultRbacConfig();
    // The backup defaults belong to their feature.
    case TStore::BackupConfig:
    case TStore::Business: return Json::object();
  }
  return Json::object();
}

void TTavoraManager::PrependCapped(TStore store, Json entry, size_t cap) {
  stores_.Update(store, [&entry, cap](Json& list) {
    if (!list.is_array()) list = Json::array();
    list.insert(list.begin(), std::move(entry));
    while (list.size() > cap) list.erase(list.end() - 1);
  });
}

bool TTavoraManager::WaitOrStop(int ms) {
  std::unique_lock<std::mutex> guard(thread_mutex_);
  return !wake_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void TTavoraManager::SchedulerLoop() {
  int ticks = 0;
  while (WaitOrStop(timing_.scheduler_tick_ms)) {
    try {
      BackupTick();
    } catch (...) {
      // A failed tick is retried at the next one.
    }
    if (++ticks < 3) continue;
    ticks = 0;
    try {
      BackgroundCycle();
    } catch (...) {
    }
  }
}

void TTavoraManager::BackupTick() { tavora::BackupTick(*this); }

void TTavoraManager::StartBackgroundCheck() {
  std::lock_guard<std::mutex> guard(thread_mutex_);
  if (stopping_) return;
  one_shots_.remove_if([](TOneShot& one_shot) {
    if (!one_shot.done->load()) return false;
    one_shot.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, done] {
    if (WaitOrStop(timing_.one_shot_delay_ms)) {
      try {
        BackgroundCycle();
      } catch (...) {
      }
    }
    done->store(true);
  });
  one_shots_.push_back({std::move(thread), done});
}

void TTavoraManager::BackgroundCycle() {
  if (cycle_running_.exchange(true)) return;
  ++cycles_started_;
  struct TClearRunning {
    std::atomic<bool>& running;
    ~TClearRunning() { running = false; }
  } clear_running{cycle_running_};
  // Delivery of queued support tickets, the team-sync push and the update check, in that order,
  // each outside the lock.
  RunCycleStep([this] { SyncPendingTickets(*this); });
  RunCycleStep([this] { RunTeamSyncCycleStep(*this); });
  RunCycleStep([this] { UpdateCheck(*this); });
}

}  // namespace tavora
