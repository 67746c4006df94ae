// A running server whose payment providers are stand-ins: Paystack at the given base, PayPal's
// live API below base + "/live" and its sandbox below base + "/sandbox". Integration secrets are
// sealed with a key in a temporary configuration folder.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/json_read.h"
#include "support/scoped_env.h"
#include "support/temp_app_folder.h"

namespace tavora::testing {

class TPaymentServer {
 public:
  explicit TPaymentServer(const std::string& provider_base);

  TRunningServer& Server() { return server_; }
  // Writes the integration settings file as given (plain values are read as they are).
  void WriteIntegrations(const Json& settings);

  struct TAnswer {
    int status = 0;
    std::string body;
  };
  TAnswer Post(const std::string& path, const std::string& body);
  TAnswer Get(const std::string& path_and_query);

  // Addresses the browser opener was asked to open.
  std::vector<std::string> OpenedUrls() const;

 private:
  TTempAppFolder key_home_;
  TScopedEnv config_home_;
  TRunningServer server_;
  struct TOpened {
    std::mutex mutex;
    std::vector<std::string> urls;
  };
  std::shared_ptr<TOpened> opened_;
};

// "http://127.0.0.1:<port>" with nothing listening.
std::string ClosedLocalBase();

}  // namespace tavora::testing
