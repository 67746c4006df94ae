#include <cstdlib>
#include <filesystem>

#include "platform/app_folder.h"

namespace tavora {

std::string ApplicationFolder() {
  std::string folder;
  if (const char* env = std::getenv("TAVORA_APP_DIR"); env && *env) {
    folder = std::filesystem::absolute(env).lexically_normal().string();
  } else {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    folder = ec ? std::filesystem::current_path().string() : exe.parent_path().string();
  }
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace tavora
