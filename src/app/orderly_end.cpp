#include "app/orderly_end.h"

#include "app/salon_server.h"
#include "store/salon_db.h"
#include "suite/updates/apply_script.h"

namespace tavora {

TOrderlyEnd::TOrderlyEnd(std::unique_ptr<TSalonServer>& server, std::unique_ptr<TSalonSpaDB>& store)
    : server_(server), store_(store) {}

void TOrderlyEnd::Run() {
  std::lock_guard<std::mutex> guard(mutex_);
  std::string update_script;
  if (server_) {
    server_->Stop();
    update_script = TakePendingUpdateScript(server_->Manager().Updates());
    server_.reset();
  }
  store_.reset();
  // A prepared update is applied once this program has let go of its files.
  StartApplyScript(update_script);
}

}  // namespace tavora
