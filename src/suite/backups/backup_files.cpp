#include "suite/backups/backup_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/text.h"

namespace tavora {
namespace fs = std::filesystem;
namespace {

std::string TemporarySibling(const std::string& path) {
  static std::atomic<unsigned long long> counter{0};
  auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
  return path + ".tmp_" + std::to_string(ticks) + "_" + std::to_string(getpid()) + "_" +
         std::to_string(++counter);
}

// Writes and flushes the bytes to a new file; the error text, empty on success.
std::string WriteNewFile(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string error = std::strerror(n < 0 ? errno : EIO);
      close(fd);
      return error;
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) {
    std::string error = std::strerror(errno);
    close(fd);
    return error;
  }
  return close(fd) == 0 ? std::string() : std::string(std::strerror(errno));
}

}  // namespace

std::string FolderWithSlash(const std::string& folder) {
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder;
  return folder + "/";
}

std::string ExpandedPath(const std::string& path) {
  std::error_code ec;
  fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
  std::string text = full.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string BareFileName(std::string_view name) {
  size_t cut = name.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes;
  auto size = fs::file_size(path, ec);
  if (!ec) bytes.reserve(size);
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return bytes;
}

std::string WriteFileAtomic(const std::string& path, std::string_view bytes) {
  fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    fs::create_directories(parent, ec);
    if (!fs::is_directory(parent, ec)) return "Could not create directory: " + parent.string();
  }
  std::string temporary = TemporarySibling(path);
  std::string error = WriteNewFile(temporary, bytes);
  if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
    error = std::strerror(errno);
  if (!error.empty()) unlink(temporary.c_str());
  return error;
}

void PruneBackups(const std::string& folder, const std::string& slug, long long keep_count) {
  std::error_code ec;
  if (keep_count <= 1 || !fs::is_directory(folder, ec)) return;
  std::string prefix = LowerAscii(slug) + "_";
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_directory(ec)) continue;
    std::string name = entry.path().filename().string();
    std::string lower = LowerAscii(name);
    if (StartsWith(lower, prefix) && EndsWith(lower, ".tvrbkp")) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return LowerAscii(a) < LowerAscii(b);
  });
  for (size_t i = 0; i + static_cast<size_t>(keep_count) < names.size(); ++i)
    fs::remove(fs::path(folder) / names[i], ec);
}

}  // namespace tavora
