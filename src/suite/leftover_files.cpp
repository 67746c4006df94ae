/*
 * Matches file names against one pattern of the program's temporary names and deletes the matching
 * regular files in three folders under base_dir, ignoring every error.
 */
#include "suite/leftover_files.h"

#include <filesystem>
#include <regex>

namespace tavora {

bool IsLeftoverTemporaryName(std::string_view name) {
  static const std::regex kTemporary(
      R"(.+\.tmp_\d+_\d+_\d+|.+\.tmp-\d+-\d+|(snap|restore|upload)_\d+_\d+_\d+\.sqlite3|)"
      R"(tavora-shell\.tmp\.js)");
  // regex_match needs the whole name to fit, so a name such as "x.tmp_1_2_3.bak" stays.
  return std::regex_match(name.begin(), name.end(), kTemporary);
}

void RemoveLeftoverTemporaryFiles(const std::string& base_dir) {
  namespace fs = std::filesystem;
  for (const char* folder : {"data", "backups", "updates"}) {
    std::error_code ec;
    // A missing folder sets ec and the loop runs zero times.
    for (const fs::directory_entry& entry : fs::directory_iterator(base_dir + folder, ec)) {
      std::error_code entry_ec;
      if (!entry.is_regular_file(entry_ec)) continue;
      if (IsLeftoverTemporaryName(entry.path().filename().string()))
        fs::remove(entry.path(), entry_ec);
    }
  }
}

}  // namespace tavora
