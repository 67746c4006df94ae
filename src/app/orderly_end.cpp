#include "app/orderly_end.h"

#include "api/api_thread.h"
#include "store/salon_db.h"

namespace tavora {

TOrderlyEnd::TOrderlyEnd(std::unique_ptr<TSalonSpaApiThread>& api,
                         std::unique_ptr<TSalonSpaDB>& store)
    : api_(api), store_(store) {}

void TOrderlyEnd::Run() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (api_) {
    api_->StopServer();
    api_->WaitFor();
    api_.reset();
  }
  store_.reset();
}

}  // namespace tavora
