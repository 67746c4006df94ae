// Test fixtures: a temporary application folder per test, and the real HTTP server started in
// process on a free port of that folder.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "api/api_thread.h"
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

// Store plus running server on a temporary folder; Client() talks to it.
class TRunningServer {
 public:
  TRunningServer();
  ~TRunningServer();
  TTempAppFolder& Folder() { return folder_; }
  TSalonSpaDB& Store() { return *store_; }
  TSalonSpaApiThread& Api() { return *api_; }
  int Port() const { return api_->Port(); }
  httplib::Client Client() const;

 private:
  TTempAppFolder folder_;
  std::unique_ptr<TSalonSpaDB> store_;
  std::unique_ptr<TSalonSpaApiThread> api_;
};

}  // namespace tavora::testing
