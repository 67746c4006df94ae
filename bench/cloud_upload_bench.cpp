// The Remote Cloud upload of a large backup file: the file goes to a stand-in vault on
// 127.0.0.1 that reads and discards the body, and the run reports the time, the bytes the vault
// received and the growth of peak resident memory (VmHWM, reset just before the upload) over
// the process's size before it. The body is streamed from the file, so the growth stays far
// below the file's size.
//
// Usage: cloud_upload_bench [size in MB]   (default 100)
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "crypto/random.h"
#include "shop_history.h"
#include "suite/backups/cloud_copy.h"
#include "suite/feature_services.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts the peak resident size afresh from the current size.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A backup-sized file of random bytes, written in 1 MB pieces.
void MakeFile(const std::string& path, int size_mb) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < size_mb; ++i) {
    std::string piece = RandomBytes(1024 * 1024);
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
}

// A vault that reads every upload in pieces, counts the bytes and keeps none of them.
class TDiscardingVault {
 public:
  TDiscardingVault() {
    server_.Post(".*", [this](const httplib::Request&, httplib::Response& res,
                              const httplib::ContentReader& reader) {
      reader([this](const char*, size_t length) {
        received_ += length;
        return true;
      });
      res.set_content(R"({"ok":true})", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 400 && !server_.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~TDiscardingVault() {
    server_.stop();
    thread_.join();
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  long long Received() const { return received_.load(); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<long long> received_{0};
};

int Run(int size_mb) {
  fs::path folder = fs::temp_directory_path() / ("tavora-cloud-bench-" + std::to_string(getpid()));
  fs::create_directories(folder / "backups");
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  unsetenv("TAVORA_API_BASE");
  std::string file = (folder / "backups" / "tavora-salon-spa_20260101_090000.tvrbkp").string();
  MakeFile(file, size_mb);

  TDiscardingVault vault;
  std::ofstream(folder / "deployment.json") << R"({"vendorApiBase":")" << vault.BaseUrl() << "\"}";
  int outcome = 1;
  {
    TManagerTiming quiet{3600 * 1000, 3600 * 1000};
    TTavoraManager manager("tavora-salon-spa", "Tavora Salon", folder.string(), 19022, {}, quiet);
    long long before = ProcStatusKb("VmRSS:");
    ResetPeakResident();
    Clock::time_point start = Clock::now();
    TCloudCopyOutcome copy =
        CloudUpload(BackupServicesOf(manager), fs::path(file).filename().string(),
                    "owner@shop.example", "bench-pass", file);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    long long growth = ProcStatusKb("VmHWM:") - before;
    std::string saved = copy.saved ? "saved" : "not saved (" + copy.error + ")";
    std::printf("file %d MB, %s, %.2f s, vault received %.1f MB, peak resident growth %lld KB\n",
                size_mb, saved.c_str(), seconds, vault.Received() / (1024.0 * 1024.0), growth);
    outcome = copy.saved ? 0 : 1;
  }
  fs::remove_all(folder);
  return outcome;
}

}  // namespace
}  // namespace tavora

int main(int argc, char** argv) {
  int size_mb = argc > 1 ? std::atoi(argv[1]) : 100;
  return tavora::Run(size_mb > 0 ? size_mb : 100);
}
