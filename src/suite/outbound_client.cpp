#include "suite/outbound_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>

#include "common/text.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using TCurl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// Redirects followed on one host before the last answer is taken as it is.
constexpr int kMaxRedirects = 5;
using THeaders = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// The answer as it arrives, up to a cap; a larger answer ends the transfer.
struct TAnswerSink {
  std::string text;
  size_t cap = std::numeric_limits<size_t>::max();
  bool over = false;
};

size_t AppendWithinCap(char* data, size_t size, size_t count, void* sink_ptr) {
  auto* sink = static_cast<TAnswerSink*>(sink_ptr);
  size_t n = size * count;
  if (n > sink->cap - sink->text.size()) {
    sink->over = true;
    return 0;
  }
  // Grown by doubling as usual, but never past the cap: an answer at the cap costs the cap,
  // not twice it.
  const size_t needed = sink->text.size() + n;
  if (needed > sink->text.capacity())
    sink->text.reserve(std::min(sink->cap, std::max(needed, 2 * sink->text.capacity())));
  sink->text.append(data, n);
  return n;
}

// Opens the target file on the first byte, like a command-line download with -o.
struct TFileSink {
  std::string path;
  std::FILE* file = nullptr;
  bool failed = false;
};

size_t AppendToFile(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<TFileSink*>(target);
  if (!sink->file) sink->file = std::fopen(sink->path.c_str(), "wb");
  if (!sink->file) {
    sink->failed = true;
    return 0;
  }
  return std::fwrite(data, size, count, sink->file) * size;
}

// follow_redirects: downloads follow redirects wherever they lead (what they fetch is checked
// before use); calls that carry a request body follow none by themselves (see Perform).
void SetCommonOptions(CURL* curl, const std::string& url, int timeout_ms, char* error_buffer,
                      bool follow_redirects = false) {
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, follow_redirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ms));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  error_buffer[0] = '\0';
}

std::string TransportError(CURLcode code, const char* error_buffer) {
  std::string detail = *error_buffer ? error_buffer : curl_easy_strerror(code);
  return "curl: (" + std::to_string(static_cast<int>(code)) + ") " + detail;
}

void AddHeader(THeaders& headers, const std::string& line) {
  headers.reset(curl_slist_append(headers.release(), line.c_str()));
}

// Accept (when given), the User-Agent and every non-blank extra line, in that order.
THeaders CommonHeaders(const std::string& accept, const std::vector<std::string>& extra_headers) {
  THeaders headers(nullptr, &curl_slist_free_all);
  if (!accept.empty()) AddHeader(headers, "Accept: " + accept);
  AddHeader(headers, "User-Agent: " + OutboundUserAgent());
  for (const std::string& line : extra_headers)
    if (!Trim(line).empty()) AddHeader(headers, line);
  return headers;
}

// The scheme, host and port of an address, lower-cased; empty when it cannot be read.
std::string OriginOf(const char* url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  if (!parsed || !url || curl_url_set(parsed.get(), CURLUPART_URL, url, 0) != CURLUE_OK) return {};
  std::string origin;
  for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
    char* text = nullptr;
    const unsigned flags = part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0;
    if (curl_url_get(parsed.get(), part, &text, flags) != CURLUE_OK) return {};
    origin += LowerAscii(text) + "|";
    curl_free(text);
  }
  return origin;
}

// The address a redirect answer points to when it stays on the same scheme, host and port;
// empty otherwise. A redirect to another host would carry the request's body and headers (a
// provider's secret key) to whoever the answer names.
std::string SameOriginRedirect(CURL* curl) {
  char* target = nullptr;
  char* current = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target) return {};
  if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || !current) return {};
  const std::string origin = OriginOf(current);
  return !origin.empty() && origin == OriginOf(target) ? std::string(target) : std::string();
}

// Runs a prepared call and applies the result rules: an HTTP error status is a completed call;
// a transport failure keeps what arrived, then the error line, like a command-line client. An
// answer over answer_cap is a transport failure that keeps nothing of it. Redirects are
// followed while they stay on the same scheme, host and port (the request is sent again,
// body included, when rewind allows it); a redirect elsewhere is answered as it came.
THttpResult Perform(CURL* curl, const char* error_buffer, const char* failure_text = nullptr,
                    size_t answer_cap = std::numeric_limits<size_t>::max(),
                    bool may_resend = true) {
  TAnswerSink received;
  received.cap = answer_cap;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendWithinCap);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
  CURLcode code = curl_easy_perform(curl);
  for (int hop = 0; code == CURLE_OK && may_resend && hop < kMaxRedirects; ++hop) {
    const std::string next = SameOriginRedirect(curl);
    if (next.empty()) break;
    received.text.clear();
    curl_easy_setopt(curl, CURLOPT_URL, next.c_str());
    code = curl_easy_perform(curl);
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);

  THttpResult result;
  result.status = static_cast<int>(status);
  if (code == CURLE_OK) {
    result.body = Trim(received.text);
    result.ok = !result.body.empty() || result.status > 0;
  } else if (received.over) {
    result.body = "curl: (23) The answer is larger than " + std::to_string(answer_cap) + " bytes";
  } else {
    std::string error = TransportError(code, error_buffer);
    if (failure_text && *failure_text) error = failure_text;
    result.body = Trim(received.text + "\n" + error);
  }
  return result;
}

// Hands the body source to the client; a source that failed aborts the transfer.
size_t ReadFromSource(char* buffer, size_t size, size_t count, void* source_ptr) {
  auto* source = static_cast<TBodySource*>(source_ptr);
  size_t given = source->Read(buffer, size * count);
  if (given == 0 && source->Failed()) return CURL_READFUNC_ABORT;
  return given;
}

// The stall guard of a long transfer. A checkpoint moves on each time a whole window's quota of
// bytes (both directions) has moved since it; a window that passes without the quota ends the
// transfer, so a transfer slower than the limit on average over a window is given up within
// one window of slowing down, and one that keeps up is never cut.
struct TStallGuard {
  using TClock = std::chrono::steady_clock;

  TTransferLimits limits;
  TClock::time_point checkpoint = TClock::now();
  curl_off_t checkpoint_bytes = 0;
  char message[160] = {};

  long long Quota() const {
    return limits.stall_min_bytes_per_second * limits.stall_window_ms / 1000;
  }
};

int CheckStall(void* guard_ptr, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto* guard = static_cast<TStallGuard*>(guard_ptr);
  TStallGuard::TClock::time_point now = TStallGuard::TClock::now();
  curl_off_t moved = downloaded + uploaded;
  if (moved - guard->checkpoint_bytes >= guard->Quota()) {
    guard->checkpoint = now;
    guard->checkpoint_bytes = moved;
    return 0;
  }
  if (now - guard->checkpoint < std::chrono::milliseconds(guard->limits.stall_window_ms)) return 0;
  std::snprintf(guard->message, sizeof guard->message,
                "curl: (28) Transfer stalled: under %lld bytes per second for %d ms",
                guard->limits.stall_min_bytes_per_second, guard->limits.stall_window_ms);
  return 1;
}

}  // namespace

std::string OutboundUserAgent() {
  return std::string("TavoraSuite/") + kTavoraVersion + " (" + PlatformName() + ")";
}

TOutboundClient::TOutboundClient(TDeploymentSettings settings, int request_timeout_ms,
                                 int download_timeout_ms)
    : settings_(std::move(settings)),
      request_timeout_ms_(request_timeout_ms),
      download_timeout_ms_(download_timeout_ms) {
  GlobalInitOnce();
}

THttpResult TOutboundClient::HttpRequest(const std::string& method, const std::string& url,
                                         const std::string& body,
                                         const std::string& content_type,
                                         const std::string& accept,
                                         const std::vector<std::string>& extra_headers) const {
  TCurl curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return {};
  char error_buffer[CURL_ERROR_SIZE];
  SetCommonOptions(curl.get(), url, request_timeout_ms_, error_buffer);

  std::string verb = UpperAscii(method);
  curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, verb.c_str());
  THeaders headers = CommonHeaders(accept, extra_headers);
  auto add_header = [&headers](const std::string& line) { AddHeader(headers, line); };
  if (verb != "GET" && !body.empty()) {
    if (!content_type.empty()) add_header("Content-Type: " + content_type);
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  } else if (verb == "POST" || verb == "PUT" || verb == "PATCH") {
    // No body: say so with "Content-Length: 0" (some servers otherwise wait for one), and send
    // no content type.
    add_header("Content-Type:");
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
  }
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());

  return Perform(curl.get(), error_buffer, nullptr, kMaxProviderAnswerBytes);
}

THttpResult TOutboundClient::HttpJson(const std::string& method, const std::string& url,
                                      const std::string& body) const {
  THttpResult result = HttpRequest(method, url, body, "application/json", "application/json");
  result.ok = result.ok && !result.body.empty();
  return result;
}

THttpResult TOutboundClient::HttpTransfer(const std::string& method, const std::string& url,
                                          TBodySource& body, const std::string& content_type,
                                          const std::string& accept,
                                          const std::vector<std::string>& extra_headers) const {
  TCurl curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return {};
  char error_buffer[CURL_ERROR_SIZE];
  SetCommonOptions(curl.get(), url, 0, error_buffer);
  TStallGuard guard{TransferLimits()};
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(guard.limits.connect_timeout_ms));
  curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &CheckStall);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &guard);

  std::string verb = UpperAscii(method);
  curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, verb.c_str());
  THeaders headers = CommonHeaders(accept, extra_headers);
  if (verb != "GET") {
    if (!content_type.empty()) AddHeader(headers, "Content-Type: " + content_type);
    AddHeader(headers, "Expect:");
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.Size()));
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, &ReadFromSource);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &body);
  }
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  // A streamed body cannot be sent a second time: a redirect is answered as it came.
  THttpResult result = Perform(curl.get(), error_buffer, guard.message,
                               guard.limits.max_answer_bytes, verb == "GET");
  if (body.Failed()) result.ok = false;
  return result;
}

void TOutboundClient::SetTransferLimits(const TTransferLimits& limits) {
  std::lock_guard<std::mutex> guard(limits_mutex_);
  transfer_limits_ = limits;
}

TTransferLimits TOutboundClient::TransferLimits() const {
  std::lock_guard<std::mutex> guard(limits_mutex_);
  return transfer_limits_;
}

size_t TTextBody::Read(char* buffer, size_t capacity) {
  size_t count = std::min(capacity, text_.size() - sent_);
  std::memcpy(buffer, text_.data() + sent_, count);
  sent_ += count;
  return count;
}

bool TOutboundClient::DownloadFile(const std::string& url, const std::string& target_path) const {
  TCurl curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return false;
  char error_buffer[CURL_ERROR_SIZE];
  SetCommonOptions(curl.get(), url, download_timeout_ms_, error_buffer, true);
  curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, OutboundUserAgent().c_str());
  TFileSink sink{target_path};
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &AppendToFile);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
  CURLcode code = curl_easy_perform(curl.get());
  bool closed = true;
  if (sink.file) closed = std::fclose(sink.file) == 0;
  bool ok = code == CURLE_OK && !sink.failed && closed;
  // An empty answer writes no byte; the file still exists after a completed download.
  if (ok && !sink.file) {
    std::FILE* empty = std::fopen(target_path.c_str(), "wb");
    if (empty) std::fclose(empty);
  }
  std::error_code ec;
  return ok && std::filesystem::exists(target_path, ec);
}

}  // namespace tavora
