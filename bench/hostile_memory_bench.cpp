// Memory under hostile sizes: the growth of peak resident memory (VmHWM, reset just before) over
// the process's size before each of:
//
//   restore  a restore posted to the real server as the browser sends it ({"passphrase",
//            "dataBase64"}), streamed from disk by the client so only the server's memory counts;
//            the body is taken in as it arrives, so the growth stays flat whatever its size;
//   answer   a provider call answered with a body far beyond the provider cap, which ends the
//            call once the cap is passed.
//
// Usage: hostile_memory_bench [restore body in MB] [provider answer in MB]   (default 500 1024)
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/salon_server.h"
#include "crypto/base64.h"
#include "crypto/random.h"
#include "shop_history.h"
#include "store/salon_db.h"
#include "suite/outbound_client.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "bench-pass-1";

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A data-folder file of about size_mb of random hex text, so the backup is that large.
void MakePadding(const fs::path& path, int size_mb) {
  std::ofstream out(path, std::ios::binary);
  out << "{\"padding\":\"";
  for (int i = 0; i < size_mb; ++i) {
    std::string piece = RandomBytes(512 * 1024);
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (unsigned char c : piece) text += {kHex[c >> 4], kHex[c & 15]};
    out << text;
  }
  out << "\"}";
}

// Sends everything; false when the connection failed.
bool SendAll(int sock, const std::string& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Posts {"passphrase","dataBase64"} with the container's Base64 made piece by piece from the
// file; the server's answer.
std::string PostRestore(int port, const std::string& container_path) {
  const uint64_t size = fs::file_size(container_path);
  const std::string prefix = std::string("{\"passphrase\":\"") + kPassword + "\",\"dataBase64\":\"";
  const std::string suffix = "\"}";
  const uint64_t length = prefix.size() + (size + 2) / 3 * 4 + suffix.size();
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    bool ok = SendAll(sock, "POST /api/tavora/backup/restore HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/json\r\nConnection: close\r\n"
                            "Content-Length: " + std::to_string(length) + "\r\n\r\n" + prefix);
    std::ifstream in(container_path, std::ios::binary);
    std::string piece(3 * 256 * 1024, '\0');
    while (ok && in) {
      in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
      ok = SendAll(sock, Base64Encode(std::string_view(piece.data(), in.gcount())));
    }
    ok = ok && SendAll(sock, suffix);
    char buf[4096];
    for (ssize_t n; (n = recv(sock, buf, sizeof buf, 0)) > 0;) answer.append(buf, n);
  }
  close(sock);
  return answer;
}

int RestoreRun(const fs::path& folder, int body_mb) {
  // The body is about 64/27 of the data: three Base64 layers (the archive's entry, the sealed
  // container, and the browser's upload of the container file).
  const int padding_mb = body_mb * 27 / 64;
  fs::create_directories(folder / "data");
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  MakePadding(folder / "data" / "bench_padding.json", padding_mb);
  TSalonSpaDB store((folder / "data" / "salon_spa.sqlite3").string());
  TManagerTiming quiet{3600 * 1000, 3600 * 1000};
  TSalonServer server(store, folder.string() + "/", 19023, {}, quiet);
  server.Start();
  const int port = server.BoundPort().get();
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(600, 0);
  auto backup = client.Post("/api/tavora/backup/run-now",
                            std::string("{\"passphrase\":\"") + kPassword + "\"}",
                            "application/json");
  if (!backup || backup->status != 200) {
    std::printf("the backup failed\n");
    return 1;
  }
  std::string container;
  for (const auto& entry : fs::directory_iterator(folder / "backups")) container = entry.path();
  fs::remove(folder / "data" / "bench_padding.json");
  const double body_size =
      (fs::file_size(container) + 2) / 3 * 4 / (1024.0 * 1024.0);

  long long before = ProcStatusKb("VmRSS:");
  ResetPeakResident();
  Clock::time_point start = Clock::now();
  std::string answer = PostRestore(port, container);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  long long growth = ProcStatusKb("VmHWM:") - before;
  const bool restored = answer.find("restored safely") != std::string::npos;
  std::printf("restore: body %.0f MB, %s, %.2f s, peak resident growth %lld KB\n", body_size,
              restored ? "restored" : "NOT restored", seconds, growth);
  if (!restored) std::printf("%s\n", answer.substr(0, 400).c_str());
  return restored ? 0 : 1;
}

// A provider that answers every call with size_mb of text, made as it is sent.
int AnswerRun(int size_mb) {
  httplib::Server provider;
  provider.Get(".*", [size_mb](const httplib::Request&, httplib::Response& res) {
    const size_t total = static_cast<size_t>(size_mb) << 20;
    res.set_content_provider(total, "application/json",
                             [total](size_t offset, size_t length, httplib::DataSink& sink) {
                               static const std::string kPiece(1 << 16, 'x');
                               size_t n = std::min({length, kPiece.size(), total - offset});
                               return sink.write(kPiece.data(), n);
                             });
  });
  const int port = provider.bind_to_any_port("127.0.0.1");
  std::thread serving([&provider] { provider.listen_after_bind(); });
  while (!provider.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  TOutboundClient client(TDeploymentSettings{}, 600000, 600000);
  long long before = ProcStatusKb("VmRSS:");
  ResetPeakResident();
  Clock::time_point start = Clock::now();
  THttpResult result =
      client.HttpRequest("GET", "http://127.0.0.1:" + std::to_string(port) + "/pay", "", "", "");
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  long long growth = ProcStatusKb("VmHWM:") - before;
  std::printf("answer: %d MB offered, call %s, %.2f s, peak resident growth %lld KB\n", size_mb,
              result.ok ? "taken (cap NOT applied)" : "failed at the cap", seconds, growth);
  provider.stop();
  serving.join();
  return result.ok ? 1 : 0;
}

}  // namespace
}  // namespace tavora

int main(int argc, char** argv) {
  const int body_mb = argc > 1 ? std::atoi(argv[1]) : 500;
  const int answer_mb = argc > 2 ? std::atoi(argv[2]) : 1024;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("tavora-memory-bench-" + std::to_string(getpid()));
  int outcome = tavora::RestoreRun(folder, body_mb > 0 ? body_mb : 500);
  std::filesystem::remove_all(folder);
  return outcome | tavora::AnswerRun(answer_mb > 0 ? answer_mb : 1024);
}
