/*
 * Starts a TRunningServer whose deployment JSON points the Paystack and PayPal bases at a given
 * address, with XDG_CONFIG_HOME moved to a temporary folder. The desktop URL opener is replaced
 * with a recorder. Post and Get return status and body, or zero and empty when no answer came.
 * OpenedUrls reads what the recorder collected.
 */
#include "support/payment_server.h"

#include <memory>

#include "suite/tavora_manager.h"

namespace tavora::testing {
namespace {

std::string DeploymentFor(const std::string& base) {
  return Json{{"paystackApiBase", base},
              {"paypalLiveBase", base + "/live"},
              {"paypalSandboxBase", base + "/sandbox"},
              {"placeholderCustomerEmail", "walk-in@example.com"}}
      .dump();
}

}  // namespace

// Members start in declaration order: the key folder, then the environment change, then the
// server. This way the server starts with XDG_CONFIG_HOME already redirected.
TPaymentServer::TPaymentServer(const std::string& provider_base)
    : config_home_("XDG_CONFIG_HOME", key_home_.Path()),
      server_(TManagerTiming{}, DeploymentFor(provider_base)),
      opened_(std::make_shared<TOpened>()) {
  // Set before any request is served; the opener records instead of opening.
  server_.Server().Manager().Desktop().open_url = [opened = opened_](const std::string& url) {
    std::lock_guard<std::mutex> guard(opened->mutex);
    opened->urls.push_back(url);
    return true;
  };
}

void TPaymentServer::WriteIntegrations(const Json& settings) {
  server_.Folder().WriteFile("data/tavora_integrations.json", settings.dump());
}

TPaymentServer::TAnswer TPaymentServer::Post(const std::string& path, const std::string& body) {
  auto res = server_.Client().Post(path.c_str(), body, "application/json");
  if (!res) return {};
  return {res->status, res->body};
}

TPaymentServer::TAnswer TPaymentServer::Get(const std::string& path_and_query) {
  httplib::Client client = server_.Client();
  client.set_url_encode(false);  // the query goes exactly as written
  auto res = client.Get(path_and_query.c_str());
  if (!res) return {};
  return {res->status, res->body};
}

std::vector<std::string> TPaymentServer::OpenedUrls() const {
  std::lock_guard<std::mutex> guard(opened_->mutex);
  return opened_->urls;
}

// Takes a port from FreePort and binds nothing to it.
std::string ClosedLocalBase() {
  return "http://127.0.0.1:" + std::to_string(FreePort());
}

}  // namespace tavora::testing
