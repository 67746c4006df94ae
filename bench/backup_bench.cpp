// Backup and restore of a large records database, each in a fresh process so that its peak
// resident memory is its own. Reports, per database size, the backup's throughput as a ratio to
// one plain SHA-256 pass over the database file (the same bytes), the restore time, and the
// growth of peak resident memory (VmHWM) over the process's size before the operation.
//
// Usage: backup_bench [sizes in MB...]          (default 10 100; runs the children below)
//        backup_bench backup|restore FOLDER     (one operation on a prepared folder)
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "common/json_read.h"
#include "crypto/random.h"
#include "shop_history.h"
#include "crypto/sha256.h"
#include "suite/backups/restore_backup.h"
#include "suite/backups/run_backup.h"
#include "suite/feature_services.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
const char* const kPassword = "bench-pass";

double Seconds(Clock::duration span) {
  return std::chrono::duration<double>(span).count();
}

// A records database of about size_mb megabytes of incompressible rows.
void MakeDatabase(const std::string& path, int size_mb) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; CREATE TABLE sales(id INTEGER PRIMARY KEY, note BLOB);"
               "BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO sales(note) VALUES (?1)", -1, &insert, nullptr);
  for (int i = 0; i < size_mb * 256; ++i) {
    std::string blob = RandomBytes(4000);
    sqlite3_bind_blob(insert, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

double PlainSha256Seconds(const std::string& path) {
  auto start = Clock::now();
  std::ifstream file(path, std::ios::binary);
  TSha256 hash;
  std::vector<char> buffer(1 << 20);
  while (file.read(buffer.data(), buffer.size()) || file.gcount() > 0)
    hash.Add(std::string_view(buffer.data(), static_cast<size_t>(file.gcount())));
  hash.Finish();
  return Seconds(Clock::now() - start);
}

// One operation in this process; prints "seconds peak_growth_kb".
int RunOne(const std::string& mode, const std::string& folder) {
  setenv("XDG_CONFIG_HOME", (folder + "config").c_str(), 1);
  TManagerTiming quiet;
  quiet.scheduler_tick_ms = 1 << 30;
  TTavoraManager manager("tavora-salon-spa", "Tavora Salon: Barber & Spa", folder, 19022, {},
                         quiet);
  long long before = ProcStatusKb("VmRSS:");
  auto start = Clock::now();
  TApiReply reply;
  if (mode == "backup") {
    TRunBackupInputs inputs;
    inputs.password = kPassword;
    reply = RunBackup(BackupServicesOf(manager), inputs);
  } else {
    std::string file;
    for (const auto& entry : fs::directory_iterator(folder + "backups")) file = entry.path();
    reply = RestoreBackup(BackupServicesOf(manager),
                          Json{{"passphrase", kPassword}, {"filePath", file}});
  }
  double seconds = Seconds(Clock::now() - start);
  if (reply.status != 200) {
    std::fprintf(stderr, "%s failed: %s\n", mode.c_str(), reply.body.c_str());
    return 1;
  }
  std::printf("%.3f %lld\n", seconds, ProcStatusKb("VmHWM:") - before);
  return 0;
}

// Runs this program again for one operation and reads its two figures.
bool RunChild(const char* self, const std::string& mode, const std::string& folder, double& seconds,
              long long& growth_kb) {
  std::string command = std::string(self) + " " + mode + " '" + folder + "'";
  FILE* child = popen(command.c_str(), "r");
  if (!child) return false;
  bool read = std::fscanf(child, "%lf %lld", &seconds, &growth_kb) == 2;
  return pclose(child) == 0 && read;
}

}  // namespace
}  // namespace tavora

int main(int argc, char** argv) {
  using namespace tavora;
  if (argc == 3 && (std::string(argv[1]) == "backup" || std::string(argv[1]) == "restore"))
    return RunOne(argv[1], argv[2]);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10, 100};
  std::printf("%-8s %12s %10s %10s %9s %14s %12s %14s\n", "size", "db bytes", "sha256 s",
              "backup s", "ratio", "backup peak", "restore s", "restore peak");
  for (int size_mb : sizes) {
    std::string folder = fs::temp_directory_path().string() + "/tavora_backup_bench_" +
                         std::to_string(getpid()) + "_" + std::to_string(size_mb) + "/";
    fs::create_directories(folder + "data");
    std::string database = folder + "data/salon_spa.sqlite3";
    MakeDatabase(database, size_mb);
    double sha = PlainSha256Seconds(database);
    double backup_s = 0, restore_s = 0;
    long long backup_kb = 0, restore_kb = 0;
    bool ok = RunChild(argv[0], "backup", folder, backup_s, backup_kb) &&
              RunChild(argv[0], "restore", folder, restore_s, restore_kb);
    if (ok)
      std::printf("%5d MB %12lld %10.3f %10.3f %9.3f %11lld MB %12.3f %11lld MB\n", size_mb,
                  static_cast<long long>(fs::file_size(database)), sha, backup_s, sha / backup_s,
                  backup_kb / 1024, restore_s, restore_kb / 1024);
    else
      std::printf("%5d MB: a child run failed\n", size_mb);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  return 0;
}
