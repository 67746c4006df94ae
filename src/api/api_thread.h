// TSalonSpaApiThread: the local HTTP server of the back office.
//
// Binds on all IPv4 interfaces from the preferred port upwards (16 attempts), serves every
// connection on a thread of its own, and answers each request in a fixed order: the suite
// dispatcher, the two user-interface files, then the salon routes under the API lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "api/api_types.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tavora {

class TSalonSpaDB;
class TTavoraManager;

class TSalonSpaApiThread {
 public:
  static constexpr int kBindAttempts = 16;

  // store is not owned and must outlive this object. root_folder gets a trailing '/'.
  TSalonSpaApiThread(TSalonSpaDB& store, const std::string& root_folder, uint16_t preferred_port);
  // Stops the server, waits for the thread and every connection, then frees the suite manager.
  ~TSalonSpaApiThread();

  TSalonSpaApiThread(const TSalonSpaApiThread&) = delete;
  TSalonSpaApiThread& operator=(const TSalonSpaApiThread&) = delete;

  void Start();
  // The port being bound or served; grows by one per failed binding attempt.
  uint16_t Port() const { return port_.load(); }
  // True while a server is bound and accepting.
  bool Listening() const { return listening_.load(); }
  // Deactivates the server; the thread body then ends. Safe to call more than once.
  void StopServer();
  // Waits until the thread body has ended.
  void WaitFor();

  // The request order of the server, transport-neutral (also used by tests and team sync).
  // A reply whose content_type is empty and whose body names a file is not produced here;
  // file answers are marked with file_path.
  struct TServed {
    TApiReply reply;
    std::string file_path;  // when set, the body is streamed from this file
    bool not_found_file = false;
  };
  TServed ServeRequest(const TApiRequest& request);

  TSalonSpaDB& Store() { return store_; }
  const std::string& RootFolder() const { return root_folder_; }
  std::mutex& ApiLock() { return api_lock_; }
  // The suite manager, owned; freed after the last connection has ended.
  TTavoraManager* Manager() { return manager_.get(); }

 private:
  void Run();
  std::unique_ptr<httplib::Server> NewServer();
  void Handle(const httplib::Request& req, httplib::Response& res);
  TServed ServeFile(const std::string& file_path, const std::string& content_type);

  TSalonSpaDB& store_;
  std::string root_folder_;
  std::atomic<uint16_t> port_;
  std::mutex api_lock_;
  std::string machine_name_;  // for the cross-site guard
  std::unique_ptr<TTavoraManager> manager_;

  std::mutex server_mutex_;
  std::unique_ptr<httplib::Server> server_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> listening_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace tavora
