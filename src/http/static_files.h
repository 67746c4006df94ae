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
  // app_folder ends with '/'; files are served from app_folder + "ui/". The two shell files
  // may also come from the shared "common" folder beside the application folder.
  explicit TStaticFiles(std::string app_folder);

  // The answer for a GET of a user-interface file; nullopt for any other request (other
  // methods, "/api/" paths, paths with no known file type and no file), which later stages
  // answer. A path that tries to leave ui/ answers 404.
  std::optional<TApiReply> Serve(const TApiRequest& request) const;

 private:
  std::optional<TApiReply> ServeNamed(const TApiRequest& request) const;
  std::optional<TApiReply> ServeUiFile(const TApiRequest& request) const;

  std::string app_folder_;
  std::string ui_folder_;
};

// The content type for a file name by its extension (lower-cased); empty when not served.
std::string ContentTypeFor(const std::string& file_name);

}  // namespace tavora
