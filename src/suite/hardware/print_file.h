// The file a print job is handed over in, kept in the "updates" folder only while it is needed.
#pragma once

#include <string>
#include <string_view>

namespace tavora {

// Writes `bytes` to a new file "print_<ms>.txt" in `folder` (which ends with '/'), where <ms> is
// the number of milliseconds since the system started, counted up past names already taken so
// two jobs in the same millisecond never share a file. The file is removed when the object
// dies: it may hold customer names. Raises std::runtime_error when the file cannot be written.
class TPrintFile {
 public:
  TPrintFile(const std::string& folder, std::string_view bytes);
  ~TPrintFile();
  TPrintFile(const TPrintFile&) = delete;
  TPrintFile& operator=(const TPrintFile&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tavora
