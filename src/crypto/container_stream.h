// The backup container read and written in pieces, so that neither the archive nor the
// container of a large database is ever held whole. The string forms (SealBackup, OpenBackup)
// are built on the same pieces, so a streamed container is the same bytes as a sealed string.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "crypto/backup_cipher.h"
#include "crypto/hmac.h"

namespace tavora {

// "TVRBKP1|" + 32 + "|" + 32 + "|": where the MAC field starts in a container.
inline constexpr size_t kContainerMacOffset = 74;
// Everything before the data field, its closing bar included.
inline constexpr size_t kContainerHeaderChars = kContainerMacOffset + kContainerMacHexChars + 1;

// Decodes Base64 that arrives in pieces, with the container's rules: characters outside the
// alphabet are skipped, '=' may only close the text (two at most), and the kept characters
// must make whole groups of four. An empty text decodes to no bytes.
class TBase64StreamDecoder {
 public:
  // Appends the bytes decoded so far to out; false once the text cannot be Base64.
  bool Add(std::string_view text, std::string& out);
  // Appends the last bytes; false when the text as a whole is not Base64.
  bool Finish(std::string& out);

 private:
  std::string pending_;  // kept characters not decoded yet
  int pads_ = 0;
  bool failed_ = false;
};

// Seals an archive that arrives in pieces. The MAC is known only at the end: writers put
// Header() (with a placeholder MAC) first and fill in Finish()'s MAC at kContainerMacOffset.
class TContainerSealer {
 public:
  TContainerSealer(std::string_view password, std::string_view salt, std::string_view iv);

  std::string Header() const;
  // Enciphers the piece in place at the running offset and appends the Base64 text that is
  // complete so far (up to two bytes wait for the next piece) to out.
  void Add(char* piece, size_t size, std::string& out);
  // Appends the last Base64 characters to out and answers the MAC's 64 hex characters.
  std::string Finish(std::string& out);

 private:
  void EncipherAndMac(char* piece, size_t size);

  TBackupKeys keys_;
  std::string salt_;
  std::string iv_;
  THmacSha256 mac_;
  uint64_t offset_ = 0;
  char carry_[3] = {0, 0, 0};
  size_t carry_size_ = 0;
};

// Bytes read from the start, as often as needed (a file, or text in memory).
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Starts again from the first byte.
  virtual void Restart() = 0;
  // Up to max bytes into to; 0 at the end. Throws std::runtime_error when they cannot be read.
  virtual size_t Read(char* to, size_t max) = 0;
};

class TMemorySource : public TByteSource {
 public:
  explicit TMemorySource(std::string_view bytes) : bytes_(bytes) {}
  void Restart() override { position_ = 0; }
  size_t Read(char* to, size_t max) override;

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

// The bytes a Base64 text stands for, decoded as they are read; the text must have been
// checked as decodable first.
class TBase64TextSource : public TByteSource {
 public:
  explicit TBase64TextSource(std::string_view text) : text_(text) {}
  void Restart() override;
  size_t Read(char* to, size_t max) override;

 private:
  std::string_view text_;
  size_t position_ = 0;
  TBase64StreamDecoder decoder_;
  std::string decoded_;
  size_t taken_ = 0;
  bool finished_ = false;
};

// Receives the archive text piece by piece; answers false to stop reading.
using TArchiveTextSink = std::function<bool(std::string_view)>;

// Opens the container in the source with the checks of OpenBackup in their order. A first pass
// authenticates the whole data field; only then a second pass deciphers it into the sink, so
// a wrong password never yields archive text. Answers OpenBackup's refusal text, empty once
// the archive went to the sink.
std::string OpenContainer(TByteSource& source, std::string_view password,
                          const TArchiveTextSink& sink);

}  // namespace tavora
