// The body of a restore sent from the browser, taken in as it arrives: a JSON object whose
// "dataBase64" text (a whole backup container, up to hundreds of megabytes) is decoded straight
// into a scratch file, while the other members ("passphrase", "filePath" ...) are kept as JSON.
// Memory stays flat whatever the size of the backup.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

#include "common/json_read.h"
#include "crypto/container_stream.h"
#include "http/body_sink.h"
#include "suite/backups/backup_files.h"

namespace tavora {

class TRestoreUpload : public TBodySink {
 public:
  // The container is decoded into a new file in scratch_folder ("upload_..."), deleted with
  // this object.
  explicit TRestoreUpload(std::string scratch_folder);

  bool Add(std::string_view piece) override;
  bool Finish() override;

  // After a successful Finish: every member but "dataBase64".
  const Json& Members() const { return members_; }
  // Whether "dataBase64" held any character other than blanks.
  bool HasData() const { return has_data_; }
  // Whether that text was Base64 (the decoded container is then whole in ContainerPath()).
  bool DataDecoded() const { return decoded_ok_ && !write_failed_; }
  // Whether the decoded container could not be written to the scratch folder.
  bool WriteFailed() const { return write_failed_; }
  const std::string& ContainerPath() const { return container_.Path(); }

  // Members other than the container are small; a body whose other members add up to more
  // than this is refused.
  static constexpr size_t kMaxOtherMembers = 64 * 1024;

 private:
  enum class TState {
    Start,
    KeyOrEnd,
    Key,
    Colon,
    ValueStart,
    Value,
    Data,
    DataEscape,
    DataUnicode,
    AfterValue,
    NextKey,
    Done,
    Failed
  };

  bool Step(char c);  // false when c must be seen again in the new state
  void StepValue(char c, bool& again);
  void StepData(char c);
  void Capture(char c);
  void FeedData(std::string_view text);
  void FlushData(bool last);

  std::string scratch_folder_;
  TState state_ = TState::Start;
  std::string key_;
  bool key_escape_ = false;
  bool seen_data_ = false;

  // The members kept, as the text of a JSON object without its braces.
  std::string captured_;
  int value_depth_ = 0;
  bool value_in_string_ = false;
  bool value_escape_ = false;

  // The container text on its way to the decoder, and the decoder's output file.
  std::string data_text_;
  std::string decoded_;
  std::string unicode_digits_;  // the hex digits of a unicode escape, four when whole
  TBase64StreamDecoder decoder_;
  TScratchFile container_;
  std::ofstream container_file_;
  bool has_data_ = false;
  bool decoded_ok_ = true;
  bool write_failed_ = false;

  Json members_ = Json::object();
};

}  // namespace tavora
