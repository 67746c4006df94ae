/*
 * Keeps the per-user sealing key in a file under the user's configuration folder and hands it to
 * the sealed-value cipher. Sealing creates the key when missing; opening only reads it, so a
 * sealed value opened before any key exists yields nullopt. An exclusive create makes concurrent
 * first uses settle on one key.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "crypto/random.h"
#include "crypto/sealed_value.h"
#include "platform/secret_box.h"

namespace tavora {
namespace {

std::optional<std::string> ReadKey(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // One byte beyond the key size is asked for, so a longer file reads more than kSealKeyBytes and
  // is rejected like a short one.
  std::string key(kSealKeyBytes + 1, '\0');
  ssize_t n = read(fd, key.data(), key.size());
  close(fd);
  if (n != static_cast<ssize_t>(kSealKeyBytes)) return std::nullopt;
  key.resize(kSealKeyBytes);
  return key;
}

// Creates the key file exclusively; when another thread or process won the race, its key is used.
std::string LoadOrCreateKey() {
  std::string path = SecretKeyPath();
  if (auto key = ReadKey(path)) return *key;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The folder is narrowed to its owner even when it already existed; a folder that could not be
  // made surfaces as the failed open below.
  chmod(folder.c_str(), 0700);
  std::string key = RandomBytes(kSealKeyBytes);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST)
      if (auto existing = ReadKey(path)) return *existing;
    throw std::runtime_error("Could not create the secret key file " + path + ".");
  }
  bool written = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                 fsync(fd) == 0;
  close(fd);
  // A partly written key is removed so a later call creates a fresh one instead of rejecting a
  // short file forever.
  if (!written) {
    unlink(path.c_str());
    throw std::runtime_error("Could not write the secret key file " + path + ".");
  }
  return key;
}

}  // namespace

std::string SecretKeyPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && *config) {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/tavora/secret.key";
}

std::string SealSecret(const std::string& plain) { return SealWithKey(LoadOrCreateKey(), plain); }

std::optional<std::string> OpenSecret(const std::string& stored) {
  if (!IsSealedSecret(stored)) return stored;
  auto key = ReadKey(SecretKeyPath());
  if (!key) return std::nullopt;
  return OpenWithKey(*key, stored);
}

}  // namespace tavora
