#include "app/orderly_end.h"

#include "app/salon_server.h"
#include "store/salon_db.h"

namespace tavora {

TOrderlyEnd::TOrderlyEnd(std::unique_ptr<TSalonServer>& server, std::unique_ptr<TSalonSpaDB>& store)
    : server_(server), store_(store) {}

void TOrderlyEnd::Run() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (server_) {
    server_->Stop();
    server_.reset();
  }
  store_.reset();
}

}  // namespace tavora
