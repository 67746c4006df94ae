/*
 * Serves a request body as a prefix, the Base64 of a file, then a suffix. Read copies from
 * pending_ and calls Refill whenever pending_ is used up. Refill advances through Prefix, then one
 * file piece per call, then Suffix and Done. Any failure makes every later Read return 0.
 */
#include "suite/base64_file_body.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "crypto/base64.h"

namespace tavora {

TBase64FileBody::TBase64FileBody(std::string prefix, const std::string& path, std::string suffix)
    : prefix_(std::move(prefix)), suffix_(std::move(suffix)) {
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec) file_.open(path, std::ios::binary);
  if (ec || !file_) {
    failed_ = true;
    return;
  }
  file_size_ = size;
}

uint64_t TBase64FileBody::Size() const {
  // Four characters per started 3-byte group. Example: a 10-byte file, a 5-byte prefix and a
  // 2-byte suffix give 5 + 4*4 + 2 = 23.
  return prefix_.size() + 4 * ((file_size_ + 2) / 3) + suffix_.size();
}

void TBase64FileBody::Refill() {
  pending_.clear();
  pending_sent_ = 0;
  switch (stage_) {
    case TStage::Prefix:
      pending_ = prefix_;
      stage_ = TStage::File;
      return;
    case TStage::File: {
      uint64_t left = file_size_ - file_read_;
      if (left == 0) {
        stage_ = TStage::Suffix;
        return;
      }
      // Every piece except the last is exactly kPieceBytes, so only the last piece's Base64
      // carries padding.
      std::vector<char> piece(static_cast<size_t>(std::min<uint64_t>(left, kPieceBytes)));
      file_.read(piece.data(), static_cast<std::streamsize>(piece.size()));
      // A short read would make the body shorter than Size promised, so the body fails.
      if (static_cast<size_t>(file_.gcount()) != piece.size()) {
        failed_ = true;  // the file shrank or could not be read: the length sent would be wrong
        stage_ = TStage::Done;
        return;
      }
      file_read_ += piece.size();
      pending_ = Base64Encode(std::string_view(piece.data(), piece.size()));
      return;
    }
    case TStage::Suffix:
      pending_ = suffix_;
      stage_ = TStage::Done;
      return;
    case TStage::Done:
      return;
  }
}

size_t TBase64FileBody::Read(char* buffer, size_t capacity) {
  size_t given = 0;
  while (given < capacity && !failed_) {
    if (pending_sent_ == pending_.size()) {
      if (stage_ == TStage::Done) break;
      Refill();
      continue;
    }
    size_t count = std::min(capacity - given, pending_.size() - pending_sent_);
    std::memcpy(buffer + given, pending_.data() + pending_sent_, count);
    pending_sent_ += count;
    given += count;
  }
  // A failure discards even the bytes already copied in this call.
  return failed_ ? 0 : given;
}

}  // namespace tavora
