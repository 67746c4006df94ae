#include "suite/outbound_client.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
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
using THeaders = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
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

void SetCommonOptions(CURL* curl, const std::string& url, int timeout_ms, char* error_buffer) {
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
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
  THttpResult result;
  TCurl curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return result;
  char error_buffer[CURL_ERROR_SIZE];
  SetCommonOptions(curl.get(), url, request_timeout_ms_, error_buffer);

  std::string verb = UpperAscii(method);
  curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, verb.c_str());
  THeaders headers(nullptr, &curl_slist_free_all);
  auto add_header = [&headers](const std::string& line) {
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  if (!accept.empty()) add_header("Accept: " + accept);
  add_header("User-Agent: " + OutboundUserAgent());
  for (const std::string& line : extra_headers)
    if (!Trim(line).empty()) add_header(line);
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

  std::string received;
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &AppendToString);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &received);
  CURLcode code = curl_easy_perform(curl.get());
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);

  result.status = static_cast<int>(status);
  if (code == CURLE_OK) {
    result.body = Trim(received);
    result.ok = !result.body.empty() || result.status > 0;
  } else {
    // Like a command-line client: what arrived, then the error line.
    result.body = Trim(received + "\n" + TransportError(code, error_buffer));
  }
  return result;
}

THttpResult TOutboundClient::HttpJson(const std::string& method, const std::string& url,
                                      const std::string& body) const {
  THttpResult result = HttpRequest(method, url, body, "application/json", "application/json");
  result.ok = result.ok && !result.body.empty();
  return result;
}

bool TOutboundClient::DownloadFile(const std::string& url, const std::string& target_path) const {
  TCurl curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return false;
  char error_buffer[CURL_ERROR_SIZE];
  SetCommonOptions(curl.get(), url, download_timeout_ms_, error_buffer);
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
