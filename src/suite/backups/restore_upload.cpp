/*
 * Takes in a restore request's JSON body piece by piece as it arrives, without ever holding the
 * whole container text. A character-level state machine finds the object's members. It copies
 * every member except "dataBase64" into a bounded text. It streams that one string through its
 * JSON escapes and a Base64 decoder into a scratch file, about 256 KiB of text at a time. Add is
 * fed the pieces in order; Finish, once the closing brace has come, decodes the rest, closes the
 * file and parses the kept members as one object.
 */
#include "suite/backups/restore_upload.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "crypto/hex.h"

namespace tavora {
namespace {

// Compared with the key's raw text, escapes included, so only this exact spelling is streamed to
// the file; any other spelling is kept with the other members.
constexpr std::string_view kDataMember = "dataBase64";
// Container text is decoded and written in pieces of about this size.
constexpr size_t kDataPiece = 256 * 1024;
// No member name the restore knows is longer; a longer one is refused.
constexpr size_t kMaxKeyChars = 256;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

TRestoreUpload::TRestoreUpload(std::string scratch_folder)
    : scratch_folder_(std::move(scratch_folder)) {}

bool TRestoreUpload::Add(std::string_view piece) {
  // Step returns false when it did not use the character, so the same character is handed to the
  // new state; at moves on only past used characters.
  for (size_t at = 0; at < piece.size() && state_ != TState::Failed;) {
    if (state_ == TState::Data) {
      // The container's text is one long run of plain characters: take it whole.
      size_t end = at;
      while (end < piece.size() && piece[end] != '"' && piece[end] != '\\') ++end;
      FeedData(piece.substr(at, end - at));
      at = end;
      // A run can end with the piece, still inside the string; the next piece goes on in Data
      // state.
      if (at == piece.size()) break;
    }
    if (Step(piece[at])) ++at;
  }
  return state_ != TState::Failed;
}

bool TRestoreUpload::Finish() {
  // Any other state, such as a body cut off inside a member, fails here.
  if (state_ != TState::Done) return false;
  FlushData(true);
  std::optional<Json> parsed;
  try {
    // Members were kept as raw text, keys with their escapes, so this parse both checks and
    // decodes them: for {"passphrase":"abcd","dataBase64":"..."} it parses {"passphrase":"abcd"}.
    parsed = ParseJsonObject("{" + captured_ + "}");
  } catch (const Json::exception&) {
    return false;
  }
  if (!parsed) return false;
  members_ = std::move(*parsed);
  return true;
}

bool TRestoreUpload::Step(char c) {
  switch (state_) {
    case TState::Start:
      if (IsBlank(c)) return true;
      state_ = c == '{' ? TState::KeyOrEnd : TState::Failed;
      return true;
    case TState::KeyOrEnd:
    case TState::NextKey:
      if (IsBlank(c)) return true;
      if (c == '}' && state_ == TState::KeyOrEnd) {
        state_ = TState::Done;
      } else if (c == '"') {
        key_.clear();
        key_escape_ = false;
        state_ = TState::Key;
      } else {
        state_ = TState::Failed;
      }
      return true;
    case TState::Key:
      if (c == '"' && !key_escape_) {
        state_ = TState::Colon;
        return true;
      }
      // A backslash escapes the next character only when it is not itself escaped: in a\\" the
      // second backslash clears the flag, so the quote ends the key.
      key_escape_ = c == '\\' && !key_escape_;
      key_ += c;
      if (key_.size() > kMaxKeyChars) state_ = TState::Failed;
      return true;
    case TState::Colon:
      if (IsBlank(c)) return true;
      state_ = c == ':' ? TState::ValueStart : TState::Failed;
      return true;
    case TState::ValueStart:
      if (IsBlank(c)) return true;
      if (key_ == kDataMember) {
        // The container must be a string and come once; a second dataBase64 member fails the body.
        if (c != '"' || seen_data_) {
          state_ = TState::Failed;
          return true;
        }
        seen_data_ = true;
        state_ = TState::Data;
        return true;
      }
      if (!captured_.empty()) captured_ += ',';
      captured_ += '"' + key_ + "\":";
      value_depth_ = 0;
      value_in_string_ = false;
      value_escape_ = false;
      state_ = TState::Value;
      // The value's first character is not used here, so it is handed again to the Value state.
      return false;
    case TState::Value: {
      bool again = false;
      StepValue(c, again);
      return !again;
    }
    case TState::Data:
    case TState::DataEscape:
    case TState::DataUnicode:
      StepData(c);
      return true;
    case TState::AfterValue:
      if (IsBlank(c)) return true;
      if (c == ',')
        state_ = TState::NextKey;
      else
        state_ = c == '}' ? TState::Done : TState::Failed;
      return true;
    case TState::Done:
      if (!IsBlank(c)) state_ = TState::Failed;
      return true;
    case TState::Failed:
      return true;
  }
  return true;
}

// A member's value is only delimited here (strings, nesting and where it ends); whether it is
// JSON is decided by parsing all kept members at the end.
void TRestoreUpload::StepValue(char c, bool& again) {
  if (value_in_string_) {
    if (value_escape_)
      value_escape_ = false;
    else if (c == '\\')
      value_escape_ = true;
    else if (c == '"')
      value_in_string_ = false;
    Capture(c);
    return;
  }
  // A comma or blank ends the value only at depth 0: in [1,2] the comma comes at depth 1 and is
  // kept, while the comma after ] ends it. A closing bracket at depth 0 belongs to the enclosing
  // object.
  const bool ends_value = IsBlank(c) || c == ',' || ((c == '}' || c == ']') && value_depth_ == 0);
  if (value_depth_ == 0 && ends_value) {
    state_ = TState::AfterValue;
    again = true;
    return;
  }
  if (c == '"') value_in_string_ = true;
  if (c == '{' || c == '[') ++value_depth_;
  if (c == '}' || c == ']') --value_depth_;
  Capture(c);
}

void TRestoreUpload::Capture(char c) {
  captured_ += c;
  // Bounded by kMaxOtherMembers, so a huge non-data member fails the body instead of growing
  // without end.
  if (captured_.size() > kMaxOtherMembers) state_ = TState::Failed;
}

// Escapes inside the container text decode to what a JSON reader would hand the decoder:
// "\/" is a slash, other escapes stand for characters outside the Base64 alphabet (skipped).
void TRestoreUpload::StepData(char c) {
  if (state_ == TState::DataUnicode) {
    unicode_digits_ += c;
    if (unicode_digits_.size() < 4) return;
    const std::optional<std::string> code = BytesFromHex(unicode_digits_);
    if (!code) {
      state_ = TState::Failed;
      return;
    }
    // Only a code point below 0x80 can be a Base64 character; others are skipped like any
    // character outside the alphabet.
    if ((*code)[0] == 0 && static_cast<unsigned char>((*code)[1]) < 0x80)
      FeedData(std::string_view(code->data() + 1, 1));
    state_ = TState::Data;
    return;
  }
  if (state_ == TState::DataEscape) {
    if (c == 'u') {
      unicode_digits_.clear();
      state_ = TState::DataUnicode;
      return;
    }
    if (c == '/') FeedData("/");
    state_ = TState::Data;
    return;
  }
  if (c == '\\') {
    state_ = TState::DataEscape;
  } else if (c == '"') {
    state_ = TState::AfterValue;
  } else {
    FeedData(std::string_view(&c, 1));
  }
}

void TRestoreUpload::FeedData(std::string_view text) {
  // Stays false while only blanks have come; such text is dropped at flush.
  for (size_t i = 0; !has_data_ && i < text.size(); ++i) has_data_ = !IsBlank(text[i]);
  data_text_.append(text);
  if (data_text_.size() >= kDataPiece) FlushData(false);
}

void TRestoreUpload::FlushData(bool last) {
  // Once decoding or writing failed, or nothing but blanks came, further text is thrown away. No
  // file is opened for an empty container, and a failed decode writes no more.
  if (!has_data_ || !decoded_ok_ || write_failed_) {
    data_text_.clear();
    return;
  }
  // The scratch file is made on the first flush with real data; its TScratchFile removes it when
  // the upload goes away.
  if (!container_file_.is_open()) {
    std::error_code ec;
    std::filesystem::create_directories(scratch_folder_, ec);
    container_ = TScratchFile(UniqueScratchPath(scratch_folder_, "upload"));
    container_file_.open(container_.Path(), std::ios::binary | std::ios::trunc);
  }
  decoded_.clear();
  // With last set, the decoder is also finished, so a tail it cannot complete marks the decode
  // failed; this piece's decoded bytes are still written.
  decoded_ok_ = decoder_.Add(data_text_, decoded_) && (!last || decoder_.Finish(decoded_));
  data_text_.clear();
  container_file_.write(decoded_.data(), static_cast<std::streamsize>(decoded_.size()));
  if (last) container_file_.close();
  // Checked after close, so a failed final flush also counts as a failed write.
  if (container_file_.fail()) write_failed_ = true;
}

}  // namespace tavora
