// The one client through which the suite reaches outside services (providers, payments, the
// vendor service). Built on libcurl in process; request bodies stay in memory.
//
// Result rules: an HTTP error status is still a completed call (ok with that status and the
// server's body); a transport failure (refused, unresolved, timed out) is not ok, with status 0
// and the transport's error text as body. Every call is thread-safe and holds no lock; callers
// make them outside the manager lock.
#pragma once

#include <string>
#include <vector>

#include "suite/deployment.h"

namespace tavora {

struct THttpResult {
  bool ok = false;
  std::string body;  // trimmed response body (or error text)
  int status = 0;    // HTTP status, 0 when no answer arrived
};

class TOutboundClient {
 public:
  static constexpr int kRequestTimeoutMs = 16000;
  static constexpr int kDownloadTimeoutMs = 120000;

  explicit TOutboundClient(TDeploymentSettings settings, int request_timeout_ms = kRequestTimeoutMs,
                           int download_timeout_ms = kDownloadTimeoutMs);

  // The deployment settings the base addresses come from.
  const TDeploymentSettings& Settings() const { return settings_; }

  // Sends method (upper-cased) to url, following redirects. The body and the content type go
  // only with a method other than GET and a non-empty body. accept, when not empty, becomes the
  // Accept header; each non-blank extra header line is sent as given.
  // ok = the transfer completed and (the body is not empty or a status arrived).
  THttpResult HttpRequest(const std::string& method, const std::string& url,
                          const std::string& body, const std::string& content_type,
                          const std::string& accept,
                          const std::vector<std::string>& extra_headers = {}) const;

  // HttpRequest with JSON content and accept types; ok also needs a non-empty body.
  THttpResult HttpJson(const std::string& method, const std::string& url,
                       const std::string& body) const;

  // Fetches url into target_path (an HTTP error status fails). ok = completed and the file
  // exists. A partial file of a failed download is left for the caller.
  bool DownloadFile(const std::string& url, const std::string& target_path) const;

 private:
  TDeploymentSettings settings_;
  int request_timeout_ms_;
  int download_timeout_ms_;
};

// The User-Agent of every outbound call: "TavoraSuite/1.2.0 (linux64)".
std::string OutboundUserAgent();

}  // namespace tavora
