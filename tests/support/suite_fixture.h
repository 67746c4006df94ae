// A suite manager on a temporary application folder, with its secret key in that folder and
// desktop actions recorded instead of performed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "http/route_table.h"
#include "suite/tavora_manager.h"
#include "support/scoped_env.h"
#include "support/temp_app_folder.h"

namespace tavora::testing {

class TSuiteFixture {
 public:
  explicit TSuiteFixture(TManagerTiming timing = {});
  // Recreates the manager (for example after writing deployment.json).
  void Restart(TManagerTiming timing = {});

  TTempAppFolder& Folder() { return folder_; }
  TTavoraManager& Manager() { return *manager_; }
  // Raw text of a data-folder file; empty when absent.
  std::string ReadDataFile(const std::string& name) const;
  // Runs a request through the suite's rows as the program does: the row, its body parsed by
  // kind, the staff-access gate, the handler. nullopt for a path outside "/api/tavora/" that no
  // row serves.
  std::optional<TApiReply> Request(const std::string& method, const std::string& path,
                                   const std::string& body = "", const std::string& query = "");

  std::vector<std::string> opened_urls;
  std::vector<std::pair<std::string, std::string>> shown_notifications;
  bool desktop_answer = true;  // what the recorded desktop actions report

 private:
  TTempAppFolder folder_;
  TScopedEnv config_home_;
  std::unique_ptr<TTavoraManager> manager_;
  std::unique_ptr<TRouteIndex> routes_;
};

}  // namespace tavora::testing
