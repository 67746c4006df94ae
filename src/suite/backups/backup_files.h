// File helpers of the backup feature: whole-file reads, atomic whole-file writes, folder paths
// and the pruning of old backup files. Thread-safe; none of them takes a lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/container_stream.h"

namespace tavora {

// The folder with a trailing '/' (an empty folder stays empty).
std::string FolderWithSlash(const std::string& folder);
// The absolute, normalised form of a path, for telling whether two folders are the same.
std::string ExpandedPath(const std::string& path);
// The last part of a name, with both '/' and '\' taken as separators ("..\a\b.json" -> "b.json").
std::string BareFileName(std::string_view name);

// The whole file; nullopt when it is missing or cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// Writes bytes to a temporary sibling unique to this call and renames it over path in one step,
// so readers see the old file or the new one and never a part. Missing parent folders are
// created. Returns the error text, empty on success; on failure the target is untouched and the
// temporary file removed.
std::string WriteFileAtomic(const std::string& path, std::string_view bytes);

// A file written in pieces to a temporary sibling unique to this object, which Commit renames
// over the target in one step; dropped without Commit, the temporary file is removed. Every
// method answers the error text, empty on success.
class TAtomicFileWriter {
 public:
  explicit TAtomicFileWriter(std::string target);
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  // Creates missing parent folders and the temporary file.
  std::string Open();
  std::string Write(std::string_view bytes);
  // Overwrites bytes already written, at offset.
  std::string WriteAt(uint64_t offset, std::string_view bytes);
  // Flushes to the disk and renames over the target.
  std::string Commit();
  uint64_t Size() const { return size_; }

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  uint64_t size_ = 0;
};

// Copies the file in pieces to to, replacing it in one step like WriteFileAtomic.
std::string CopyFileAtomic(const std::string& from, const std::string& to);

// scratch_folder/<prefix>_<thread>_<ticks>_<n>.sqlite3: unique per call, also within one
// millisecond.
std::string UniqueScratchPath(const std::string& scratch_folder, const char* prefix);

// Deletes the file when it leaves scope (scratch files on every path).
class TScratchFile {
 public:
  TScratchFile() = default;
  explicit TScratchFile(std::string path) : path_(std::move(path)) {}
  ~TScratchFile();
  TScratchFile(TScratchFile&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
  }
  TScratchFile& operator=(TScratchFile&& other) noexcept;
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A file read from the start as often as needed; a read failure throws std::runtime_error.
class TFileSource : public TByteSource {
 public:
  ~TFileSource() override;
  // False when the file is missing or cannot be opened.
  bool Open(const std::string& path);
  void Restart() override;
  size_t Read(char* to, size_t max) override;

 private:
  int fd_ = -1;
};

// Keeps the keep_count newest files named slug + "_*.tvrbkp" in folder (names sort by time) and
// deletes the older ones; other files are never touched. Does nothing for keep_count <= 1.
void PruneBackups(const std::string& folder, const std::string& slug, long long keep_count);

}  // namespace tavora
