/*
 * Finds the executable's folder through /proc/self/exe, or the working folder when that link
 * cannot be read; a non-empty TAVORA_APP_DIR replaces only the application folder.
 */
#include <cstdlib>
#include <filesystem>

#include "platform/app_folder.h"

namespace tavora {

namespace {

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string ProgramFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return WithSlash(ec ? std::filesystem::current_path().string() : exe.parent_path().string());
}

std::string ApplicationFolder() {
  // A relative value is resolved against the working folder and normalized.
  if (const char* env = std::getenv("TAVORA_APP_DIR"); env && *env)
    return WithSlash(std::filesystem::absolute(env).lexically_normal().string());
  return ProgramFolder();
}

}  // namespace tavora
