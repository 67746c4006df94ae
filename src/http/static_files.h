// The one handler for the files of the user interface: everything under the ui/ folder, by an
// extension-to-type map, never outside it. Text files go out gzip-compressed when the client
// accepts it; every file carries an ETag and a matching If-None-Match is answered 304.
#pragma once

#include <optional>
#include <string>

#include "http/http_types.h"

namespace tavora {

class TStaticFiles {
 public:
  // Both folders end with '/'. Files are served from the ui/ folder installed beside the program
  // (program_folder + "ui/"); an application folder of its own (a shop's folder set apart from
  // the program) may hold a ui/ folder that replaces it whole. The two shell files may also
  // come from the shared "common" folder beside the application folder.
  explicit TStaticFiles(std::string app_folder, std::string program_folder = "");

  // The answer for a GET of a user-interface file; nullopt for any other request (other
  // methods, "/api/" paths, paths with no known file type and no file), which later stages
  // answer. A path that tries to leave ui/ answers 404.
  std::optional<TApiReply> Serve(const TApiRequest& request) const;

 private:
  std::optional<TApiReply> ServeNamed(const TApiRequest& request) const;
  std::optional<TApiReply> ServeUiFile(const TApiRequest& request) const;
  // The application folder's ui/ when it has one, else the program's.
  std::string UiFolder() const;

  std::string app_folder_;
  std::string app_ui_folder_;
  std::string program_ui_folder_;
};

// The content type for a file name by its extension (lower-cased); empty when not served.
std::string ContentTypeFor(const std::string& file_name);

}  // namespace tavora
