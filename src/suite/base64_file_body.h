// A request body made of a text prefix, the Base64 of a file's bytes and a text suffix, read
// from the file in small pieces as the client sends it: a large file is never held in memory
// whole, nor its Base64 text written anywhere.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "suite/outbound_client.h"

namespace tavora {

class TBase64FileBody : public TBodySource {
 public:
  // Opens the file and notes its size; a file that cannot be opened makes the first Read fail.
  TBase64FileBody(std::string prefix, const std::string& path, std::string suffix);

  uint64_t Size() const override;
  size_t Read(char* buffer, size_t capacity) override;
  // The file could not be opened, or ended before the size noted at the start.
  bool Failed() const override { return failed_; }

  // Bytes of the file read per piece: a multiple of 3, so the pieces' Base64 texts join into
  // the Base64 of the whole file.
  static constexpr size_t kPieceBytes = 3 * 16 * 1024;

 private:
  enum class TStage { Prefix, File, Suffix, Done };
  // Loads the next stage's text (or the next piece of the file) into pending_.
  void Refill();

  std::string prefix_;
  std::string suffix_;
  std::ifstream file_;
  uint64_t file_size_ = 0;
  uint64_t file_read_ = 0;
  TStage stage_ = TStage::Prefix;
  std::string pending_;
  size_t pending_sent_ = 0;
  bool failed_ = false;
};

}  // namespace tavora
