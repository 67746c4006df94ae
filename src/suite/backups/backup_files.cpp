/*
 * Provides the backup feature's file primitives: whole-file reads, writes that land by rename, a
 * restartable reader, scratch-file cleanup and pruning of old backups. TAtomicFileWriter is used
 * in the order Open, then Write or WriteAt, then Commit; WriteFileAtomic and CopyFileAtomic run
 * that sequence and stop at the first error text. The writer's destructor closes its descriptor
 * and removes the temporary file unless Commit renamed it, so every early return cleans up.
 * TFileSource throws std::runtime_error, which CopyFileAtomic turns back into text.
 */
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
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/text.h"

namespace tavora {
namespace fs = std::filesystem;
namespace {

// The name joins steady-clock milliseconds, the process id and a process-wide atomic counter, so
// two writers of one target, in this process or another, get different temporary files.
std::string TemporarySibling(const std::string& path) {
  static std::atomic<unsigned long long> counter{0};
  auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
  return path + ".tmp_" + std::to_string(ticks) + "_" + std::to_string(getpid()) + "_" +
         std::to_string(++counter);
}

std::string ErrnoText() {
  return std::strerror(errno);
}

}  // namespace

std::string FolderWithSlash(const std::string& folder) {
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder;
  return folder + "/";
}

std::string ExpandedPath(const std::string& path) {
  std::error_code ec;
  fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
  // Trailing slashes are then dropped so "/a/b/" and "/a/b" compare equal; the loop stops at one
  // character to keep the root "/".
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
  // When the size cannot be read, only the reservation is skipped; the read itself decides
  // success.
  if (!ec) bytes.reserve(size);
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return bytes;
}

TAtomicFileWriter::TAtomicFileWriter(std::string target) : target_(std::move(target)) {}

TAtomicFileWriter::~TAtomicFileWriter() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

std::string TAtomicFileWriter::Open() {
  fs::path parent = fs::path(target_).parent_path();
  std::error_code ec;
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    fs::create_directories(parent, ec);
    if (!fs::is_directory(parent, ec)) return "Could not create directory: " + parent.string();
  }
  std::string temporary = TemporarySibling(target_);
  fd_ = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return ErrnoText();
  // Recorded only after open succeeded, so the destructor never unlinks a file this object did not
  // create.
  temporary_ = temporary;
  return {};
}

std::string TAtomicFileWriter::Write(std::string_view bytes) {
  std::string error = WriteAt(size_, bytes);
  // The size advances only after every byte landed, so Size() stays the end of the complete data
  // and the offset of the next Write.
  if (error.empty()) size_ += bytes.size();
  return error;
}

std::string TAtomicFileWriter::WriteAt(uint64_t offset, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done,
                       static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes would repeat forever, so it is reported as an I/O error.
    if (n <= 0) return n < 0 ? ErrnoText() : std::string(std::strerror(EIO));
    done += static_cast<size_t>(n);
  }
  return {};
}

std::string TAtomicFileWriter::Commit() {
  // The data is flushed before the rename so the target name never points at a file whose contents
  // are not yet on disk.
  if (fsync(fd_) != 0) return ErrnoText();
  int closed = close(fd_);
  // The descriptor is marked closed before the result is checked, so the destructor never closes
  // it a second time.
  fd_ = -1;
  if (closed != 0) return ErrnoText();
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return ErrnoText();
  // Cleared after the rename so the destructor does not unlink; after a failed rename it stays set
  // and the destructor removes the temporary file.
  temporary_.clear();
  return {};
}

std::string WriteFileAtomic(const std::string& path, std::string_view bytes) {
  TAtomicFileWriter writer(path);
  std::string error = writer.Open();
  if (error.empty()) error = writer.Write(bytes);
  if (error.empty()) error = writer.Commit();
  return error;
}

std::string CopyFileAtomic(const std::string& from, const std::string& to) {
  TFileSource source;
  if (!source.Open(from)) return "Could not read " + from;
  TAtomicFileWriter writer(to);
  std::string error = writer.Open();
  std::vector<char> buffer(1 << 20);
  try {
    while (error.empty()) {
      size_t n = source.Read(buffer.data(), buffer.size());
      if (n == 0) break;
      error = writer.Write(std::string_view(buffer.data(), n));
    }
  } catch (const std::runtime_error& failure) {
    error = failure.what();
  }
  // Commit runs only when every piece was written; if Open failed, the loop never ran and that
  // error is returned.
  return error.empty() ? writer.Commit() : error;
}

std::string UniqueScratchPath(const std::string& scratch_folder, const char* prefix) {
  static std::atomic<unsigned long long> counter{0};
  auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
  std::ostringstream name;
  name << FolderWithSlash(scratch_folder) << prefix << "_" << std::this_thread::get_id() << "_"
       << ticks << "_" << ++counter << ".sqlite3";
  return name.str();
}

TScratchFile::~TScratchFile() {
  if (!path_.empty()) unlink(path_.c_str());
}

TScratchFile& TScratchFile::operator=(TScratchFile&& other) noexcept {
  if (this != &other) {
    // The file this object owned is deleted before it takes the other's path, and the source is
    // cleared so only one object deletes the new file.
    if (!path_.empty()) unlink(path_.c_str());
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

TFileSource::~TFileSource() {
  if (fd_ >= 0) close(fd_);
}

bool TFileSource::Open(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

void TFileSource::Restart() {
  if (lseek(fd_, 0, SEEK_SET) != 0) throw std::runtime_error(ErrnoText());
}

size_t TFileSource::Read(char* to, size_t max) {
  while (true) {
    ssize_t n = read(fd_, to, max);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw std::runtime_error(ErrnoText());
  }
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
    // Matching ignores case in both the slug prefix and the extension, while the name as found is
    // kept for removal.
    if (StartsWith(lower, prefix) && EndsWith(lower, ".tvrbkp")) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return LowerAscii(a) < LowerAscii(b);
  });
  // After the ascending sort the oldest come first; with 5 names and keep_count 3, i = 0 and 1
  // satisfy i + 3 < 5 and are removed, leaving the last three.
  for (size_t i = 0; i + static_cast<size_t>(keep_count) < names.size(); ++i)
    fs::remove(fs::path(folder) / names[i], ec);
}

}  // namespace tavora
