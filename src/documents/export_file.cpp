/*
 * Writes exported documents to disk: the path is normalized, its folder created, the content
 * written to a .tmp sibling, and that file renamed over the target.
 */
#include "documents/export_file.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace tavora::documents {

std::filesystem::path NormalizeExportPath(const std::string& file_path) {
  std::string path = file_path;
  // Backslashes become forward slashes before the path is built, so a\b.csv means folder a and
  // file b.csv on every platform.
  std::replace(path.begin(), path.end(), '\\', '/');
  // lexically_normal removes "." and ".." parts by text alone, without touching the disk.
  return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal();
}

void WriteExportFile(const std::string& file_path, const std::string& content) {
  namespace fs = std::filesystem;
  fs::path target = NormalizeExportPath(file_path);
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec)
    throw std::runtime_error("Cannot create the folder " + target.parent_path().string() + ": " +
                             ec.message());
  fs::path temporary = target;
  // The temporary file sits next to the target, for example sales.csv.tmp beside sales.csv.
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing before the check lets an error from the final flush show in the stream state.
    out.close();
    if (!out) {
      // The cleanup uses ec, so a failed removal does not replace the write error that is raised.
      fs::remove(temporary, ec);
      throw std::runtime_error("Cannot write the file " + target.string());
    }
  }
  // The rename moves the finished file into place only after the whole content was written.
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    throw std::runtime_error("Cannot write the file " + target.string());
  }
}

}  // namespace tavora::documents
