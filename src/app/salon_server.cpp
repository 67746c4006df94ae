#include "app/salon_server.h"

#include <filesystem>

#include "app/request_pipeline.h"
#include "app/suite_features.h"
#include "common/text.h"
#include "platform/app_folder.h"
#include "platform/network_address.h"
#include "store/salon_db.h"
#include "store/settings.h"
#include "suite/customers/setup_checklist.h"

namespace tavora {
namespace {

// A backup restore that must replace the records file closes the store first (salon lock). The
// salon stage is built after the manager, so the swap keeps a reference and uses it only once
// requests are served.
TDatabaseFileSwap DatabaseSwapOf(TSalonSpaDB& store, TSalonStage& salon) {
  return [&store, &salon](const std::string& path, const std::function<std::string()>& replace) {
    std::error_code ec;
    auto same = [&ec](const std::string& a, const std::string& b) {
      return std::filesystem::weakly_canonical(std::filesystem::absolute(a), ec) ==
             std::filesystem::weakly_canonical(std::filesystem::absolute(b), ec);
    };
    if (!same(path, store.DatabasePath())) return replace();
    std::string error;
    salon.WithStore([&](TSalonSpaDB& open) { error = open.ReplaceFileWhileClosed(replace); });
    return error;
  };
}

// A new installation starts with sample shop details (store/schema.cpp); a shop that has replaced
// them was set up before.
bool StillHasSampleDetails(const TSalonSettings& settings) {
  return settings.salon_name == "Tavora Salon: Barber & Spa" ||
         StartsWith(settings.address_line, "1 Sample Avenue");
}

}  // namespace

TSalonServer::TSalonServer(TSalonSpaDB& store, const std::string& app_folder,
                           uint16_t preferred_port, TDesktopActions desktop, TManagerTiming timing)
    : manager_(kAppSlug, kAppName, app_folder, preferred_port, std::move(desktop), timing,
               DatabaseSwapOf(store, salon_)),
      salon_(store, manager_.BaseDir()),
      routes_(BuildRouteTable(manager_, salon_)),
      files_(manager_.BaseDir(), ProgramFolder()),
      pipeline_(BuildRequestPipeline(LocalHostName(), files_, routes_, manager_.Access())),
      server_([this](const TApiRequest& request) { return pipeline_.Serve(request); },
              preferred_port, [this](uint16_t port) { manager_.SetPort(port); },
              TBodyLimits{[this](const std::string& method, const std::string& path) {
                            return routes_.Find(method, path);
                          },
                          routes_.LargestBodyLimit(),
                          BuildGateBeforeBody(LocalHostName(), routes_, manager_.Access()),
                          manager_.BaseDir() + "updates"}) {
  AddSuiteFeatures(manager_);
  // A shop that was set up before the checklist was kept here chose its type long ago. A new
  // shop gets its record when it first saves its details (request_pipeline.cpp).
  if (!StillHasSampleDetails(LoadSettings(store))) KeepSetupChecklist(manager_.Stores(), true);
}

TSalonServer::~TSalonServer() { Stop(); }

void TSalonServer::Start() {
  manager_.StartBackgroundCheck();
  server_.Start();
}

void TSalonServer::Stop() {
  server_.StopServer();
  server_.WaitFor();
}

}  // namespace tavora
