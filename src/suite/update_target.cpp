/*
 * Reads the /proc/self/exe link for the running program's file; an unreadable link gives an empty
 * path.
 */
#include "suite/update_target.h"

#include <filesystem>

namespace tavora {

std::string TUpdateTarget::RunningProgramFile() {
  std::error_code ec;
  std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : file.string();
}

}  // namespace tavora
