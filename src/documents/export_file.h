// Writing an exported document to disk.
#pragma once

#include <filesystem>
#include <string>

namespace tavora::documents {

// The path with either slash kind accepted, made absolute.
std::filesystem::path NormalizeExportPath(const std::string& file_path);

// Creates the file's folder with its parents and replaces the file with content: written to a
// temporary sibling first and then moved into place, so a failed write never leaves a half file.
// Raises std::runtime_error naming the file when it cannot be written.
void WriteExportFile(const std::string& file_path, const std::string& content);

}  // namespace tavora::documents
