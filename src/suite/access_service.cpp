/*
 * Holds the configuration as a shared pointer to constant JSON behind a mutex: loaded at the first
 * look-up, replaced by a save and dropped so that the next look-up reads the file again.
 */
#include "suite/access_service.h"

#include <utility>

namespace tavora {

TAccessService::TAccessService(std::function<Json()> load_configuration)
    : load_configuration_(std::move(load_configuration)) {}

std::shared_ptr<const Json> TAccessService::Configuration() const {
  std::lock_guard<std::mutex> guard(configuration_mutex_);
  // The loader runs under the lock, so callers that arrive together load once and all receive the
  // same pointer.
  if (!configuration_) configuration_ = std::make_shared<const Json>(load_configuration_());
  return configuration_;
}

void TAccessService::ConfigurationSaved(std::shared_ptr<const Json> saved) {
  std::lock_guard<std::mutex> guard(configuration_mutex_);
  configuration_ = std::move(saved);
}

void TAccessService::ForgetConfiguration() {
  std::lock_guard<std::mutex> guard(configuration_mutex_);
  configuration_.reset();
}

}  // namespace tavora
