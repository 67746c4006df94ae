// The orderly end of the program: stop the server, wait for its thread, free it and the suite
// manager, then close the records store (commit, checkpoint, optimize), and start a prepared
// update script last.
#pragma once

#include <memory>
#include <mutex>

namespace tavora {

class TSalonServer;
class TSalonSpaDB;

class TOrderlyEnd {
 public:
  // Holds references to the owners' pointers; they must outlive this object.
  TOrderlyEnd(std::unique_ptr<TSalonServer>& server, std::unique_ptr<TSalonSpaDB>& store);

  // Frees whatever was built. Thread-safe; a second caller waits until the first is done and
  // then finds nothing left to do.
  void Run();

 private:
  std::mutex mutex_;
  std::unique_ptr<TSalonServer>& server_;
  std::unique_ptr<TSalonSpaDB>& store_;
};

}  // namespace tavora
