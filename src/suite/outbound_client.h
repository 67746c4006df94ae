// The one client through which the suite reaches outside services (providers, payments, the
// vendor service). Built on libcurl in process; request bodies stay in memory.
//
// Result rules: an HTTP error status is still a completed call (ok with that status and the
// server's body); a transport failure (refused, unresolved, timed out) is not ok, with status 0
// and the transport's error text as body. Every call is thread-safe and holds no lock; callers
// make them outside the manager lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "suite/deployment.h"

namespace tavora {

struct THttpResult {
  bool ok = false;
  std::string body;  // trimmed response body (or error text)
  int status = 0;    // HTTP status, 0 when no answer arrived
};

// A 2xx status.
inline bool IsSuccessStatus(int status) { return status >= 200 && status <= 299; }

// A request body handed to the client piece by piece, so a large upload is never held whole.
// Used by one call on the calling thread.
class TBodySource {
 public:
  virtual ~TBodySource() = default;
  // The exact number of bytes Read will hand out in all (sent as the Content-Length).
  virtual uint64_t Size() const = 0;
  // Fills up to capacity bytes and answers how many; 0 at the end or after a failure.
  virtual size_t Read(char* buffer, size_t capacity) = 0;
  // True when the body could not be produced whole (the call is then abandoned).
  virtual bool Failed() const = 0;
};

// A body already in memory.
class TTextBody : public TBodySource {
 public:
  explicit TTextBody(std::string text) : text_(std::move(text)) {}
  uint64_t Size() const override { return text_.size(); }
  size_t Read(char* buffer, size_t capacity) override;
  bool Failed() const override { return false; }

 private:
  std::string text_;
  size_t sent_ = 0;
};

// Limits of a long transfer (a backup going to or coming from the vendor): no whole-call
// limit, which a grown database would outlast, but a limit on making the connection and a
// stall guard that gives up once fewer than stall_min_bytes_per_second moved, on average,
// over a whole stall window.
struct TTransferLimits {
  int connect_timeout_ms = 16000;
  long long stall_min_bytes_per_second = 1024;
  int stall_window_ms = 30000;
  // The largest answer taken in: a downloaded backup copy, as large as the restore route takes
  // (512 MiB), with room for the members around it.
  size_t max_answer_bytes = 513u << 20;
};

class TOutboundClient {
 public:
  static constexpr int kRequestTimeoutMs = 16000;
  static constexpr int kDownloadTimeoutMs = 120000;
  // The largest answer a provider call takes in; a larger one fails the call like an
  // unreachable provider.
  static constexpr size_t kMaxProviderAnswerBytes = 16u << 20;

  explicit TOutboundClient(TDeploymentSettings settings, int request_timeout_ms = kRequestTimeoutMs,
                           int download_timeout_ms = kDownloadTimeoutMs);

  // The deployment settings the base addresses come from.
  const TDeploymentSettings& Settings() const { return settings_; }

  // Sends method (upper-cased) to url, following redirects that stay on the same scheme, host
  // and port (a redirect elsewhere is answered as it came). The body and the content type go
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

  // HttpRequest for a long transfer: the body comes from body (sent whenever the method is not
  // GET, with its exact length and without "Expect: 100-continue"), and the transfer limits
  // replace the whole-call limit. Same result rules as HttpRequest; a stalled transfer and an
  // answer over max_answer_bytes are transport failures.
  THttpResult HttpTransfer(const std::string& method, const std::string& url, TBodySource& body,
                           const std::string& content_type, const std::string& accept,
                           const std::vector<std::string>& extra_headers = {}) const;

  // Replaces the transfer limits (tests shorten them); calls that start later use them.
  void SetTransferLimits(const TTransferLimits& limits);
  TTransferLimits TransferLimits() const;

  // Fetches url into target_path, following redirects anywhere (an HTTP error status fails). ok =
  // completed and the file
  // exists. A partial file of a failed download is left for the caller.
  bool DownloadFile(const std::string& url, const std::string& target_path) const;

 private:
  TDeploymentSettings settings_;
  int request_timeout_ms_;
  int download_timeout_ms_;
  mutable std::mutex limits_mutex_;  // guards transfer_limits_
  TTransferLimits transfer_limits_;
};

// The User-Agent of every outbound call: "TavoraSuite/1.2.0 (linux64)".
std::string OutboundUserAgent();

}  // namespace tavora
