/*
 * Parses a backup archive, which is one JSON object, from text fed in pieces of any size; a
 * character state machine keeps its place in members between calls. Keys and ordinary values are
 * captured as raw text and parsed one at a time, while an array "files" is walked entry by entry.
 * The "dataBase64" string of each entry is Base64-decoded in batches as it streams, and its size,
 * SHA-256 and first bytes are counted. The bytes stay in memory up to 1 MiB and go to a scratch
 * file beyond that.
 */
#include "suite/backups/archive_reader.h"

#include <filesystem>
#include <stdexcept>

#include "crypto/hex.h"

namespace tavora {
namespace {

// Above this many bytes an entry's data goes to a scratch file.
constexpr size_t kDataInMemory = 1 << 20;
// The first 16 decoded bytes of each entry are kept as its head, whatever its size.
constexpr size_t kHeadBytes = 16;
// Undecoded Base64 text is flushed to the decoder once it reaches 1 MiB.
constexpr size_t kDataTextBatch = 1 << 20;

// The four JSON whitespace characters; any other, such as a form feed, is a syntax error where a
// separator is expected.
bool IsJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// -1 marks a character that is not a hex digit, such as 'g'.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns 0 for letters that are not single-character JSON escapes, 'u' included; DataStep handles
// 'u' before calling this.
char Unescaped(char c) {
  switch (c) {
    case '"':
    case '\\':
    case '/':
      return c;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

}  // namespace

TArchiveReader::TArchiveReader(std::string scratch_folder)
    : scratch_folder_(std::move(scratch_folder)) {}

TArchiveReader::~TArchiveReader() = default;

bool TArchiveReader::Add(std::string_view text) {
  // A UTF-8 byte-order mark may open the text, as the JSON reader skips it too.
  if (at_start_ && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Only a piece that has characters ends the start, so an empty first piece still lets the next
  // one skip a mark.
  if (!text.empty()) at_start_ = false;
  for (size_t i = 0; i < text.size() && state_ != TState::Failed; ++i) {
    // The fast path runs only with no escape, surrogate or UTF-8 sequence in progress, and takes a
    // run of characters that need no quote or escape handling.
    if (state_ == TState::Data && escape_left_ < 0 && high_surrogate_ == 0 && utf8_left_ == 0) {
      // The bulk of an archive: plain Base64 characters, taken as a run.
      size_t end = i;
      while (end < text.size() && text[end] >= 0x20 && text[end] != '"' && text[end] != '\\') ++end;
      if (end > i) {
        data_text_.append(text.substr(i, end - i));
        if (data_text_.size() >= kDataTextBatch) FlushData();
        // i moves to the run's last character, because the loop's ++i steps past it.
        i = end - 1;
        continue;
      }
    }
    // Step returns false only when a finished number or literal leaves the character to the state
    // that follows, so the same character is stepped again.
    while (!Step(text[i])) {
    }
  }
  return state_ != TState::Failed;
}

// Done is reached only by the top object's closing brace, so text cut off anywhere, even inside an
// entry's data, reports false, and so does a failed parse.
bool TArchiveReader::Finish() {
  return state_ == TState::Done;
}

bool TArchiveReader::Step(char c) {
  switch (state_) {
    case TState::Start:
      if (IsJsonSpace(c)) return true;
      // The comma expression runs Fail and returns true, which marks the character as used.
      if (c != '{') return Fail(), true;
      state_ = TState::TopKey;
      // may_close_ lets a closing brace or bracket follow the opening one directly, so {} and []
      // are accepted; after a comma it is false, so a trailing comma fails.
      may_close_ = true;
      return true;
    case TState::TopKey:
      return ExpectKey(c, TTarget::TopKey, TState::Done, '}');
    case TState::EntryKey:
      return ExpectKey(c, TTarget::EntryKey, TState::FilesNext, '}');
    case TState::TopColon:
    case TState::EntryColon:
      if (IsJsonSpace(c)) return true;
      if (c != ':') return Fail(), true;
      state_ = state_ == TState::TopColon ? TState::TopValue : TState::EntryValue;
      return true;
    case TState::TopValue:
      if (IsJsonSpace(c)) return true;
      // Only a "files" array is streamed entry by entry; any other value is captured whole as a
      // top member.
      if (key_ == "files" && c == '[') {
        // A repeated "files" member replaces what an earlier one gave, so the last one wins,
        // whether or not it is an array.
        archive_.top.erase("files");
        archive_.files_is_array = true;
        archive_.files.clear();
        state_ = TState::FilesValue;
        may_close_ = true;
        return true;
      }
      BeginCapture(c, TTarget::TopMember);
      return true;
    case TState::FilesValue:
      if (IsJsonSpace(c)) return true;
      if (c == ']' && may_close_) {
        state_ = TState::TopNext;
        return true;
      }
      // Every element adds an entry; an element that is not an object is captured and parsed only
      // to check it, so its entry keeps is_object false and no members.
      archive_.files.emplace_back();
      if (c == '{') {
        archive_.files.back().is_object = true;
        state_ = TState::EntryKey;
        may_close_ = true;
        return true;
      }
      BeginCapture(c, TTarget::FilesElement);
      return true;
    case TState::EntryValue:
      if (IsJsonSpace(c)) return true;
      // A "dataBase64" string is decoded as it streams instead of being captured; any other kind
      // of value under that key is captured as an ordinary member.
      if (key_ == "dataBase64" && c == '"') {
        BeginEntryData();
        return true;
      }
      BeginCapture(c, TTarget::EntryMember);
      return true;
    case TState::TopNext:
    case TState::FilesNext:
    case TState::EntryNext: {
      if (IsJsonSpace(c)) return true;
      // After an entry member, a comma leads to the next key and } returns to FilesNext; after a
      // files element, ] returns to TopNext; after a top member, } ends the archive.
      const char close = state_ == TState::FilesNext ? ']' : '}';
      const TState next = state_ == TState::TopNext     ? TState::TopKey
                          : state_ == TState::FilesNext ? TState::FilesValue
                                                        : TState::EntryKey;
      const TState closed = state_ == TState::TopNext     ? TState::Done
                            : state_ == TState::FilesNext ? TState::TopNext
                                                          : TState::FilesNext;
      if (c == ',') {
        state_ = next;
        may_close_ = false;
      } else if (c == close) {
        state_ = closed;
      } else {
        Fail();
      }
      return true;
    }
    case TState::Data:
      DataStep(c);
      return true;
    case TState::Capture:
      return CaptureStep(c);
    case TState::Done:
      // Only whitespace may follow the closing brace.
      if (!IsJsonSpace(c)) Fail();
      return true;
    case TState::Failed:
      return true;
  }
  return true;
}

// Shared by the top object and the entries: the closing character is accepted only where
// may_close_ allows it, and anything else except a quote fails.
bool TArchiveReader::ExpectKey(char c, TTarget target, TState close_state, char close) {
  if (IsJsonSpace(c)) return true;
  if (c == close && may_close_) {
    state_ = close_state;
    return true;
  }
  if (c != '"') return Fail(), true;
  BeginCapture(c, target);
  return true;
}

// c is always the first character of the key or value, so raw_ ends up holding its whole JSON
// text; a value that starts with } or ] fails at once because depth_ drops below zero.
void TArchiveReader::BeginCapture(char c, TTarget target) {
  target_ = target;
  raw_.clear();
  depth_ = 0;
  in_string_ = false;
  escaped_ = false;
  state_ = TState::Capture;
  CaptureStep(c);
}

bool TArchiveReader::CaptureStep(char c) {
  // Inside a string only quotes and backslashes matter, and escaped_ makes the character after a
  // backslash literal, so \" does not end the string.
  if (in_string_) {
    raw_ += c;
    if (escaped_)
      escaped_ = false;
    else if (c == '\\')
      escaped_ = true;
    else if (c == '"')
      in_string_ = false;
    // A key or a string value ends at its closing quote, while inside an object or array depth_ is
    // above zero and the capture goes on.
    if (!in_string_ && depth_ == 0) CompleteCapture();
    return true;
  }
  // A bare number or a literal such as true has no closing character, so at depth zero the first
  // whitespace, comma or closing bracket ends it.
  bool delimiter = IsJsonSpace(c) || c == ',' || c == '}' || c == ']';
  if (depth_ == 0 && delimiter && !raw_.empty()) {
    CompleteCapture();  // a number or literal ends here; c belongs to what follows
    return false;
  }
  raw_ += c;
  if (c == '"') {
    in_string_ = true;
  } else if (c == '{' || c == '[') {
    ++depth_;
  } else if (c == '}' || c == ']') {
    // Both kinds of bracket share one count; a mismatch such as [} brings it to zero, and the
    // parse in CompleteCapture rejects it.
    if (--depth_ < 0) return Fail(), true;
    if (depth_ == 0) CompleteCapture();
  }
  return true;
}

void TArchiveReader::CompleteCapture() {
  // Each capture is parsed on its own, so any invalid key, number or value makes the whole archive
  // fail.
  Json value = ParseJsonOrDiscarded(raw_);
  raw_.clear();
  if (value.is_discarded()) return Fail();
  switch (target_) {
    case TTarget::TopKey:
    case TTarget::EntryKey:
      if (!value.is_string()) return Fail();
      key_ = value.get<std::string>();
      state_ = target_ == TTarget::TopKey ? TState::TopColon : TState::EntryColon;
      return;
    case TTarget::TopMember:
      // A "files" member that is not an array drops entries streamed from an earlier array.
      if (key_ == "files") {
        archive_.files_is_array = false;
        archive_.files.clear();
      }
      archive_.top[key_] = std::move(value);
      state_ = TState::TopNext;
      return;
    case TTarget::FilesElement:
      state_ = TState::FilesNext;
      return;
    case TTarget::EntryMember: {
      TArchiveEntry& entry = archive_.files.back();
      // A "dataBase64" value that is not a string resets any data streamed for an earlier member
      // of that name in the same entry.
      if (key_ == "dataBase64") entry.data = TEntryData();
      entry.members[key_] = std::move(value);
      state_ = TState::EntryNext;
      return;
    }
  }
}

void TArchiveReader::BeginEntryData() {
  TArchiveEntry& entry = archive_.files.back();
  // Erases a "dataBase64" member captured under an earlier duplicate key, so the entry holds only
  // the streamed data.
  entry.members.erase("dataBase64");
  entry.data = TEntryData();
  decoder_ = TBase64StreamDecoder();
  // Each entry gets a fresh decoder and digest, and data_file_ is reset so that KeepData starts in
  // memory.
  digest_ = std::make_unique<TSha256>();
  data_file_.reset();
  data_text_.clear();
  escape_left_ = -1;
  high_surrogate_ = 0;
  utf8_left_ = 0;
  state_ = TState::Data;
}

// One character of the "dataBase64" text: escapes and UTF-8 are checked as the JSON reader
// would; only the characters they stand for below 128 can be Base64 letters.
void TArchiveReader::DataStep(char c) {
  auto byte = static_cast<unsigned char>(c);
  // Continuation bytes must fall in the range their lead byte set, which is then reset to 80 to
  // BF; they add nothing to the Base64 text.
  if (utf8_left_ > 0) {
    if (byte < utf8_low_ || byte > utf8_high_) return Fail();
    utf8_low_ = 0x80, utf8_high_ = 0xBF;
    --utf8_left_;
    return;
  }
  if (escape_left_ == 0) {
    if (c == 'u') {
      escape_left_ = 4;
      code_unit_ = 0;
      return;
    }
    escape_left_ = -1;
    if (high_surrogate_ != 0 || Unescaped(c) == 0) return Fail();
    return DataChar(Unescaped(c));
  }
  if (escape_left_ > 0) {
    int value = HexValue(c);
    if (value < 0) return Fail();
    code_unit_ = code_unit_ * 16 + static_cast<unsigned>(value);
    if (--escape_left_ > 0) return;
    escape_left_ = -1;
    bool high = code_unit_ >= 0xD800 && code_unit_ <= 0xDBFF;
    bool low = code_unit_ >= 0xDC00 && code_unit_ <= 0xDFFF;
    // A high surrogate must be followed at once by a low one; the pair stands for a character
    // above 127, so nothing is added.
    if (high_surrogate_ != 0) {
      high_surrogate_ = 0;
      if (!low) Fail();
      return;
    }
    if (low) return Fail();
    if (high) {
      high_surrogate_ = code_unit_;
      return;
    }
    // Code units from 0x80 up are valid JSON but add nothing to the Base64 text.
    if (code_unit_ < 0x80) DataChar(static_cast<char>(code_unit_));
    return;
  }
  // After a high surrogate, the next character must be the backslash that opens its low half.
  if (high_surrogate_ != 0 && c != '\\') return Fail();
  if (c == '\\') {
    escape_left_ = 0;
    return;
  }
  if (c == '"') return EndEntryData();
  // Raw control characters are not allowed inside JSON strings.
  if (byte < 0x20) return Fail();
  if (byte < 0x80) return DataChar(c);
  // The lead byte of a UTF-8 sequence and the range its second byte must fall in.
  if (byte >= 0xC2 && byte <= 0xDF)
    utf8_left_ = 1;
  else if (byte >= 0xE0 && byte <= 0xEF)
    utf8_left_ = 2;
  else if (byte >= 0xF0 && byte <= 0xF4)
    utf8_left_ = 3;
  else
    return Fail();
  // E0 needs A0 to BF next, so that three-byte forms stay shortest; ED allows only 80 to 9F, which
  // shuts out surrogates; F0 needs 90 or more, and F4 at most 8F, which keeps code points within
  // U+10FFFF.
  utf8_low_ = byte == 0xE0 ? 0xA0 : byte == 0xF0 ? 0x90 : 0x80;
  utf8_high_ = byte == 0xED ? 0x9F : byte == 0xF4 ? 0x8F : 0xBF;
}

// Characters from escapes and from the slow path join the same batch as the fast path's runs.
void TArchiveReader::DataChar(char c) {
  data_text_ += c;
  if (data_text_.size() >= kDataTextBatch) FlushData();
}

// Decodes the collected text and keeps its bytes.
void TArchiveReader::FlushData() {
  TEntryData& data = archive_.files.back().data;
  std::string bytes;
  // Once the decoder reports bad input, decoded stays false and later text is dropped without
  // decoding, while parsing goes on up to the closing quote.
  if (data.decoded) data.decoded = decoder_.Add(data_text_, bytes);
  data_text_.clear();
  if (data.decoded) KeepData(bytes);
}

// Counts the bytes into the entry's size, digest and head; keeps them in memory while the
// entry is small and in its scratch file beyond that.
void TArchiveReader::KeepData(const std::string& bytes) {
  if (bytes.empty()) return;
  TEntryData& data = archive_.files.back().data;
  digest_->Add(bytes);
  data.size += bytes.size();
  if (data.head.size() < kHeadBytes)
    data.head.append(bytes.substr(0, kHeadBytes - data.head.size()));
  // Bytes stay in memory while the total is 1 MiB or less; for example, with 900 KiB held, a batch
  // of 200 KiB makes 1100 KiB and moves everything to a scratch file, where all later bytes
  // follow.
  if (!data_file_ && data.bytes.size() + bytes.size() <= kDataInMemory) {
    data.bytes += bytes;
    return;
  }
  if (!data_file_) {
    std::error_code ec;
    std::filesystem::create_directories(scratch_folder_, ec);
    data.file = TScratchFile(UniqueScratchPath(scratch_folder_, "restore"));
    data_file_ = std::make_unique<std::ofstream>(data.file.Path(), std::ios::binary);
    // The bytes held so far are written first, so the file holds the data from its start.
    data_file_->write(data.bytes.data(), static_cast<std::streamsize>(data.bytes.size()));
    data.bytes = std::string();
  }
  data_file_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed write throws out of Add, so the caller gets an exception instead of a false return.
  if (!*data_file_) throw std::runtime_error("Could not write " + data.file.Path());
}

void TArchiveReader::EndEntryData() {
  // The last partial batch is decoded first, and then the result of the decoder's Finish becomes
  // decoded and any bytes it gives are kept.
  FlushData();
  TEntryData& data = archive_.files.back().data;
  std::string bytes;
  if (data.decoded) data.decoded = decoder_.Finish(bytes);
  if (data.decoded) KeepData(bytes);
  if (data_file_) {
    data_file_->close();
    if (!*data_file_) throw std::runtime_error("Could not write " + data.file.Path());
    data_file_.reset();
  }
  // The digest covers only the bytes kept before any decoding failure, and an entry with empty
  // data gets the digest of no bytes.
  data.sha256_hex = HexLower(digest_->Finish());
  state_ = TState::EntryNext;
}

}  // namespace tavora
