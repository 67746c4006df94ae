// Staff access state kept in memory: the session table, the two sign-in throttles and the access
// configuration as last saved. Each piece is thread-safe on its own; the request gate reads the
// configuration and looks sessions up without any lock of the data-folder stores.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "common/json_read.h"
#include "suite/session_table.h"
#include "suite/sign_in_throttle.h"

namespace tavora {

class TAccessService {
 public:
  // load_configuration reads the access store from its file (its default when missing); it is
  // called at the first look-up and after the files were replaced on disk.
  explicit TAccessService(std::function<Json()> load_configuration);

  TAccessService(const TAccessService&) = delete;
  TAccessService& operator=(const TAccessService&) = delete;

  // A lookup marks its session used, also through a const service.
  TSessionTable& Sessions() const { return sessions_; }
  TSignInThrottle& SignInThrottle() { return sign_in_throttle_; }      // wrong PINs per account
  TSignInThrottle& AdminPinThrottle() { return admin_pin_throttle_; }  // of the access save

  // The access configuration (staff accounts, roles, whether access control is on) as last
  // saved: read at the first call, then kept and replaced by every save of the store.
  std::shared_ptr<const Json> Configuration() const;
  // The store was saved: what was written is what the next look-up sees.
  void ConfigurationSaved(std::shared_ptr<const Json> saved);
  // A restore wrote the data folder's files itself: the next look-up reads the file again.
  void ForgetConfiguration();

 private:
  std::function<Json()> load_configuration_;
  mutable TSessionTable sessions_;
  TSignInThrottle sign_in_throttle_;
  TSignInThrottle admin_pin_throttle_;
  mutable std::mutex configuration_mutex_;  // guards configuration_ (held to copy, swap or load)
  mutable std::shared_ptr<const Json> configuration_;
};

}  // namespace tavora
