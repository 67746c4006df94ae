#include "crypto/container_stream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "crypto/base64.h"

namespace tavora {
namespace {

// Large enough that the keystream of one piece is shared by the worker threads.
constexpr size_t kReadChunk = 4 << 20;
// The parts a sealed piece is enciphered and authenticated in (whole keystream blocks).
constexpr size_t kMacPartBytes = 256 << 10;

// Which byte values are Base64 letters: a table, since restoring a large backup looks at
// every character of its text three times.
struct TBase64Letters {
  bool is_letter[256] = {};
  constexpr TBase64Letters() {
    for (int c = 0; c < 256; ++c)
      is_letter[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '+' || c == '/';
  }
};
constexpr TBase64Letters kBase64Letters;

bool IsBase64Letter(char c) {
  return kBase64Letters.is_letter[static_cast<unsigned char>(c)];
}

bool IsTrimmed(char c) {
  return static_cast<unsigned char>(c) < 33;
}

// Reads and drops count bytes; false when the source ends first.
bool Skip(TByteSource& source, uint64_t count) {
  std::vector<char> buffer(std::min<uint64_t>(count, 1 << 16) + 1);
  while (count > 0) {
    size_t n = source.Read(buffer.data(), std::min<uint64_t>(count, buffer.size()));
    if (n == 0) return false;
    count -= n;
  }
  return true;
}

// The first characters of the container after its leading whitespace (up to the data field),
// and how many whitespace bytes came before them.
struct THead {
  std::string text;
  uint64_t skipped = 0;
};

THead ReadHead(TByteSource& source) {
  THead head;
  std::vector<char> buffer(1 << 16);
  source.Restart();
  while (head.text.size() < kContainerHeaderChars) {
    size_t n = source.Read(buffer.data(), buffer.size());
    if (n == 0) break;
    for (size_t i = 0; i < n && head.text.size() < kContainerHeaderChars; ++i) {
      if (head.text.empty() && IsTrimmed(buffer[i]))
        ++head.skipped;
      else
        head.text += buffer[i];
    }
  }
  return head;
}

// Whether the text after the tag holds three bars, reading on past the head when needed.
bool HasThreeBars(TByteSource& source, const THead& head) {
  size_t bars = std::count(head.text.begin() + kContainerTag.size(), head.text.end(), '|');
  if (bars >= 3 || head.text.size() < kContainerHeaderChars) return bars >= 3;
  source.Restart();
  Skip(source, head.skipped + head.text.size());
  std::vector<char> buffer(1 << 16);
  while (size_t n = source.Read(buffer.data(), buffer.size())) {
    bars += std::count(buffer.begin(), buffer.begin() + n, '|');
    if (bars >= 3) return true;
  }
  return false;
}

// Reads the data field and hands each piece of decoded ciphertext to take, until take answers
// false; false when the field is not Base64.
bool DecodeData(TByteSource& source, const THead& head,
                const std::function<bool(std::string&)>& take) {
  source.Restart();
  if (!Skip(source, head.skipped + kContainerHeaderChars)) return false;
  TBase64StreamDecoder decoder;
  std::vector<char> buffer(kReadChunk);
  std::string decoded;
  while (size_t n = source.Read(buffer.data(), buffer.size())) {
    decoded.clear();
    if (!decoder.Add(std::string_view(buffer.data(), n), decoded)) return false;
    if (!decoded.empty() && !take(decoded)) return true;
  }
  decoded.clear();
  if (!decoder.Finish(decoded)) return false;
  if (!decoded.empty()) take(decoded);
  return true;
}

}  // namespace

bool TBase64StreamDecoder::Add(std::string_view text, std::string& out) {
  // Runs of alphabet characters are kept whole; only what breaks a run is looked at alone.
  for (size_t at = 0; at < text.size() && !failed_;) {
    size_t run = at;
    while (run < text.size() && IsBase64Letter(text[run])) ++run;
    if (run > at) {
      failed_ = pads_ > 0;
      pending_.append(text.substr(at, run - at));
      at = run;
    } else if (text[at++] == '=') {
      failed_ = ++pads_ > 2;
      pending_ += '=';
    }
  }
  if (failed_) return false;
  if (pads_ > 0 || pending_.size() < 4) return true;
  size_t whole = pending_.size() / 4 * 4;
  std::optional<std::string> bytes = Base64Decode(std::string_view(pending_).substr(0, whole));
  if (!bytes) return !(failed_ = true);
  out += *bytes;
  pending_.erase(0, whole);
  return true;
}

bool TBase64StreamDecoder::Finish(std::string& out) {
  if (failed_) return false;
  if (pending_.empty()) return true;
  std::optional<std::string> bytes = Base64Decode(pending_);
  if (!bytes) return !(failed_ = true);
  out += *bytes;
  pending_.clear();
  return true;
}

TContainerSealer::TContainerSealer(std::string_view password, std::string_view salt,
                                   std::string_view iv)
    : keys_(DeriveBackupKeys(password, salt)), salt_(salt), iv_(iv), mac_(keys_.mac_key) {
  mac_.Add(kContainerTag);
  mac_.Add(salt_);
  mac_.Add(iv_);
}

std::string TContainerSealer::Header() const {
  return std::string(kContainerTag) + HexEncode(salt_) + "|" + HexEncode(iv_) + "|" +
         std::string(kContainerMacHexChars, '0') + "|";
}

// Enciphers the piece on worker threads, part by part, while this thread feeds the finished
// parts to the MAC in order: the MAC cannot be split, but it need not wait for the whole piece.
void TContainerSealer::EncipherAndMac(char* piece, size_t size) {
  size_t parts = (size + kMacPartBytes - 1) / kMacPartBytes;
  size_t workers = std::min<size_t>(parts, std::max(1u, std::thread::hardware_concurrency()));
  if (workers <= 1) {
    KeystreamXorInPlace(keys_.enc_key, iv_, offset_, piece, size);
    mac_.Add(std::string_view(piece, size));
    return;
  }
  std::vector<std::atomic<bool>> ready(parts);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex lock;
  std::condition_variable done;
  auto part_size = [&](size_t i) { return std::min(kMacPartBytes, size - i * kMacPartBytes); };
  std::vector<std::thread> threads;
  std::exception_ptr error;
  for (size_t w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      for (size_t i = next++; i < parts && !failed; i = next++) {
        try {
          KeystreamXorInPlace(keys_.enc_key, iv_, offset_ + i * kMacPartBytes,
                              piece + i * kMacPartBytes, part_size(i));
        } catch (...) {
          std::lock_guard<std::mutex> guard(lock);
          if (!error) error = std::current_exception();
          failed = true;
        }
        std::lock_guard<std::mutex> guard(lock);
        ready[i] = true;
        done.notify_all();
      }
    });
  for (size_t i = 0; i < parts && !failed; ++i) {
    {
      std::unique_lock<std::mutex> guard(lock);
      done.wait(guard, [&] { return ready[i].load() || failed.load(); });
    }
    if (!failed) mac_.Add(std::string_view(piece + i * kMacPartBytes, part_size(i)));
  }
  for (std::thread& thread : threads) thread.join();
  if (error) std::rethrow_exception(error);
}

void TContainerSealer::Add(char* piece, size_t size, std::string& out) {
  EncipherAndMac(piece, size);
  offset_ += size;
  std::string_view rest(piece, size);
  // Complete the carried group first, so the bulk below starts on a group boundary.
  while (carry_size_ > 0 && carry_size_ < 3 && !rest.empty()) {
    carry_[carry_size_++] = rest.front();
    rest.remove_prefix(1);
  }
  if (carry_size_ == 3) {
    AppendBase64(out, std::string_view(carry_, 3));
    carry_size_ = 0;
  }
  if (carry_size_ > 0) return;
  size_t whole = rest.size() / 3 * 3;
  AppendBase64(out, rest.substr(0, whole));
  carry_size_ = rest.size() - whole;
  std::memcpy(carry_, rest.data() + whole, carry_size_);
}

std::string TContainerSealer::Finish(std::string& out) {
  AppendBase64(out, std::string_view(carry_, carry_size_));
  carry_size_ = 0;
  return HexEncode(mac_.Finish());
}

size_t TMemorySource::Read(char* to, size_t max) {
  size_t n = std::min(max, bytes_.size() - position_);
  std::memcpy(to, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void TBase64TextSource::Restart() {
  position_ = 0;
  decoder_ = TBase64StreamDecoder();
  decoded_.clear();
  taken_ = 0;
  finished_ = false;
}

size_t TBase64TextSource::Read(char* to, size_t max) {
  while (decoded_.size() - taken_ < max && !finished_) {
    decoded_.erase(0, taken_);
    taken_ = 0;
    std::string_view next = text_.substr(position_, std::min<size_t>(kReadChunk, max * 2));
    position_ += next.size();
    bool ok = next.empty() ? decoder_.Finish(decoded_) : decoder_.Add(next, decoded_);
    finished_ = next.empty();
    if (!ok) throw std::runtime_error("The uploaded backup is not Base64.");
  }
  size_t n = std::min(max, decoded_.size() - taken_);
  std::memcpy(to, decoded_.data() + taken_, n);
  taken_ += n;
  return n;
}

std::string OpenContainer(TByteSource& source, std::string_view password,
                          const TArchiveTextSink& sink) {
  THead head = ReadHead(source);
  std::string_view text = head.text;
  if (text.substr(0, kContainerTag.size()) != kContainerTag) return kNotABackupMessage;
  if (!HasThreeBars(source, head)) return kIncompleteMessage;
  // Salt, IV and MAC of 32, 32 and 64 characters put the three bars at fixed places.
  size_t bar1 = text.find('|', kContainerTag.size());
  size_t bar2 = bar1 == std::string_view::npos ? bar1 : text.find('|', bar1 + 1);
  size_t bar3 = bar2 == std::string_view::npos ? bar2 : text.find('|', bar2 + 1);
  if (bar1 != kContainerMacOffset - 34 || bar2 != kContainerMacOffset - 1 ||
      bar3 != kContainerHeaderChars - 1)
    return kDamagedMessage;
  std::optional<std::string> salt = HexDecode(text.substr(kContainerTag.size(), 32));
  std::optional<std::string> iv = HexDecode(text.substr(bar1 + 1, 32));
  std::string_view mac_hex = text.substr(kContainerMacOffset, kContainerMacHexChars);
  if (!salt || !iv) return kDamagedMessage;

  TBackupKeys keys = DeriveBackupKeys(password, *salt);
  THmacSha256 mac(keys.mac_key);
  mac.Add(kContainerTag);
  mac.Add(*salt);
  mac.Add(*iv);
  if (!DecodeData(source, head, [&](std::string& ciphertext) {
        mac.Add(ciphertext);
        return true;
      }))
    return kDamagedMessage;
  if (!HexEqualConstantTime(HexEncode(mac.Finish()), mac_hex)) return kWrongPasswordMessage;

  uint64_t offset = 0;
  DecodeData(source, head, [&](std::string& ciphertext) {
    KeystreamXorInPlace(keys.enc_key, *iv, offset, ciphertext.data(), ciphertext.size());
    offset += ciphertext.size();
    return sink(ciphertext);
  });
  return {};
}

}  // namespace tavora
