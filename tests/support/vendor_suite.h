// A suite manager whose vendor service is a stand-in server on 127.0.0.1, for the support and
// update tests. TAVORA_API_BASE is unset for the test's life so the deployment file decides.
#pragma once

#include <string>

#include "common/json_read.h"
#include "fakes/fake_http_server.h"
#include "support/scoped_env.h"
#include "support/suite_fixture.h"

namespace tavora::testing {

class TVendorSuite {
 public:
  // extra members are added to the written deployment.json.
  explicit TVendorSuite(const Json& extra = Json::object()) { PointAt(vendor.BaseUrl(), extra); }

  // Rewrites deployment.json with this vendor base and restarts the manager.
  void PointAt(const std::string& base, const Json& extra = Json::object()) {
    Json settings = extra;
    settings["vendorApiBase"] = base;
    settings["supportContact"] = "help@vendor.example";
    settings["providerRequestMailbox"] = "providers@vendor.example";
    suite.Folder().WriteFile("deployment.json", settings.dump());
    suite.Restart();
  }

  TTavoraManager& Manager() { return suite.Manager(); }

  TFakeHttpServer vendor;
  TScopedEnv api_base{"TAVORA_API_BASE", std::nullopt};
  TSuiteFixture suite;
};

}  // namespace tavora::testing
