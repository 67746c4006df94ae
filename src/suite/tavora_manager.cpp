/*
 * Builds the manager: the installation's identity first, then the services set up from it. Members
 * are initialised in declaration order, so identity_ is ready before the stores and the outbound
 * client read its base folder. The constructor then links the stores to the access service through
 * a save hook, makes the working folders and clears leftover temporary files.
 */
#include "suite/tavora_manager.h"

#include <filesystem>

#include "common/text.h"
#include "platform/network_address.h"
#include "suite/leftover_files.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

// An empty folder becomes "/", "shop" becomes "shop/", and "shop/" or "shop\\" is kept as it is.
std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  return folder;
}

TShopIdentity MakeIdentity(const std::string& slug, const std::string& name,
                           const std::string& base_dir) {
  std::string folder = WithTrailingSlash(base_dir);
  // The id is computed from the folder with its trailing slash, so "shop" and "shop/" give the
  // same id.
  std::string machine_id = ComputeMachineId(folder);
  return {LowerAscii(Trim(slug)), Trim(name), std::move(folder), std::move(machine_id),
          DetectLanAddress()};
}

}  // namespace

// Moving identity_ below stores_ or outbound_ in the class would have them read an unset base
// folder; the access loader reads the access store through stores_ each time it is called.
TTavoraManager::TTavoraManager(const std::string& slug, const std::string& name,
                               const std::string& base_dir, uint16_t port, TDesktopActions desktop,
                               TManagerTiming timing, TDatabaseFileSwap database_swap)
    : identity_(MakeIdentity(slug, name, base_dir)),
      port_(port),
      stores_(identity_.base_dir + "data/"),
      outbound_(LoadDeploymentSettings(identity_.base_dir)),
      desktop_(std::move(desktop)),
      database_swap_(std::move(database_swap)),
      access_([this] { return LoadJsonStore(TStore::Rbac); }),
      updates_(kTavoraVersion),
      jobs_(timing) {
  // Every save of the access store replaces the configuration the request gate reads: the saved
  // document itself, or the default when it would not read back as an access configuration.
  stores_.SetSavedHook([this](TStore store, const Json& doc) {
    // Saves of any other store leave the access configuration as it is.
    if (store != TStore::Rbac) return;
    access_.ConfigurationSaved(
        std::make_shared<const Json>(doc.is_object() ? doc : stores_.Default(store)));
  });
  // The throwing create_directories is used, so a folder that cannot be made raises out of the
  // constructor.
  for (const char* folder : {"data", "updates", "backups"})
    std::filesystem::create_directories(identity_.base_dir + folder);
  RemoveLeftoverTemporaryFiles(identity_.base_dir);
}

}  // namespace tavora
