// Test fixtures: a temporary application folder per test, and the real HTTP server started in
// process on a free port of that folder.
#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

#include "app/salon_server.h"
#include "store/salon_db.h"

namespace tavora::testing {

// A fresh folder under the system temp folder, removed when the object dies. Ends with '/'.
class TTempAppFolder {
 public:
  TTempAppFolder();
  ~TTempAppFolder();
  const std::string& Path() const { return path_; }
  std::string DatabasePath() const { return path_ + "data/salon_spa.sqlite3"; }
  // Writes a file below the folder (parents created).
  void WriteFile(const std::string& relative, const std::string& content) const;

 private:
  std::string path_;
};

// A port on 127.0.0.1 that nothing listens on right now.
int FreePort();

// Store plus running server on a temporary folder, built as the program builds it but with
// desktop actions that do nothing; Client() talks to it.
class TRunningServer {
 public:
  // timing: the suite manager's background timing (tests that must not meet the start-up
  // background cycle push it far away); deployment_json, when given, is written into the
  // folder before starting (outside services on stand-ins).
  explicit TRunningServer(TManagerTiming timing = {}, const std::string& deployment_json = "");
  explicit TRunningServer(const std::string& deployment_json);
  ~TRunningServer();
  TTempAppFolder& Folder() { return folder_; }
  TSalonSpaDB& Store() { return *store_; }
  TSalonServer& Server() { return *server_; }
  int Port() const { return server_->Port(); }
  httplib::Client Client() const;

 private:
  TTempAppFolder folder_;
  std::unique_ptr<TSalonSpaDB> store_;
  std::unique_ptr<TSalonServer> server_;
};

}  // namespace tavora::testing
