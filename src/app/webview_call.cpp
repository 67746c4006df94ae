/*
 * Checks that the web-view host library sits in the program's folder, then hands it one call
 * record with the window's title, url, size, folder and icon.
 */
#include "app/webview_call.h"

#include <filesystem>

#include "app/icon_search.h"
#include "platform/webview_host.h"

namespace tavora {

bool ShowInWebView(const std::string& app_folder, const std::string& title, const std::string& url,
                   int width, int height) {
  std::string library = app_folder + WebViewLibraryFileName();
  std::error_code ec;
  // A missing file or an error while checking (ec set) gives false before anything is loaded.
  if (!std::filesystem::exists(library, ec)) return false;
  TWebViewCall call{title, url, width, height, app_folder, FindAppIcon(app_folder)};
  return CallWebViewLibrary(library, call) == 1;
}

}  // namespace tavora
