// Reads a backup archive's JSON text as it is deciphered, piece by piece. Any valid JSON layout
// is taken (member order, whitespace, escapes as another installation may write them). The
// top-level members and the file entries' members are kept as JSON values, except each entry's
// "dataBase64" text, which is decoded as it arrives: its size, SHA-256 and first bytes are
// counted, and its bytes stay in memory while small and go to a scratch file beyond that, so no
// database image is held whole.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "crypto/container_stream.h"
#include "crypto/sha256.h"
#include "suite/backups/backup_files.h"

namespace tavora {

// The bytes of one entry's "dataBase64" (none when the member is missing or not a text).
struct TEntryData {
  bool decoded = true;  // false when the text is not Base64
  uint64_t size = 0;
  std::string sha256_hex;
  std::string head;   // the first bytes, for the image checks
  std::string bytes;  // all of them while small...
  TScratchFile file;  // ...or all of them in this file
};

struct TArchiveEntry {
  bool is_object = false;
  Json members = Json::object();  // every member but "dataBase64"
  TEntryData data;
};

struct TReadArchive {
  Json top = Json::object();  // every member but "files" when that is an array
  bool files_is_array = false;
  std::vector<TArchiveEntry> files;
};

class TArchiveReader {
 public:
  explicit TArchiveReader(std::string scratch_folder);
  ~TArchiveReader();

  // False once the text cannot be one JSON object. Throws std::runtime_error when a scratch
  // file cannot be written.
  bool Add(std::string_view text);
  // False unless the text was exactly one JSON object.
  bool Finish();
  TReadArchive& Archive() { return archive_; }

 private:
  enum class TState {
    Start,
    TopKey,
    TopColon,
    TopValue,
    TopNext,
    FilesValue,
    FilesNext,
    EntryKey,
    EntryColon,
    EntryValue,
    EntryNext,
    Data,
    Capture,
    Done,
    Failed
  };
  enum class TTarget { TopKey, TopMember, FilesElement, EntryKey, EntryMember };

  bool Step(char c);  // false when c must be seen again by the next state
  bool ExpectKey(char c, TTarget target, TState close_state, char close);
  void BeginCapture(char c, TTarget target);
  bool CaptureStep(char c);
  void CompleteCapture();
  void DataStep(char c);
  void DataChar(char c);
  void FlushData();
  void KeepData(const std::string& bytes);
  void BeginEntryData();
  void EndEntryData();
  void Fail() { state_ = TState::Failed; }

  std::string scratch_folder_;
  TReadArchive archive_;
  TState state_ = TState::Start;
  bool at_start_ = true;    // a byte-order mark may only come first
  bool may_close_ = false;  // an empty object or array may close here
  std::string key_;         // of the member being read
  // The value being captured as text.
  TTarget target_ = TTarget::TopMember;
  std::string raw_;
  int depth_ = 0;
  bool in_string_ = false;
  bool escaped_ = false;
  // The "dataBase64" text being decoded.
  std::string data_text_;
  TBase64StreamDecoder decoder_;
  std::unique_ptr<TSha256> digest_;
  std::unique_ptr<std::ofstream> data_file_;
  int escape_left_ = -1;  // hex digits of a \u escape still to come; 0 right after '\'
  unsigned code_unit_ = 0;
  unsigned high_surrogate_ = 0;
  int utf8_left_ = 0;                                 // continuation bytes still due
  unsigned char utf8_low_ = 0x80, utf8_high_ = 0xBF;  // the allowed range of the next one
};

}  // namespace tavora
