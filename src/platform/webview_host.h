// The optional web-view host library: a separate component that shows the local web
// application in a native window.
//
// Contract: the library exports "tavora_run_webview2" with the C calling convention,
//   int32_t tavora_run_webview2(const char* title, const char* url, int32_t width,
//                               int32_t height, const char* app_folder, const char* icon_path);
// all texts NUL-terminated UTF-8 (empty texts are "", never null). The call returns when the
// user has closed the window; 1 means the window was shown and used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavora {

// File name of the library in the application folder ("libtavora_webview.so").
const char* WebViewLibraryFileName();

struct TWebViewCall {
  std::string title;
  std::string url;
  int32_t width = 0;
  int32_t height = 0;
  std::string app_folder;
  std::string icon_path;
};

// Loads the library at library_path, calls its entry point and unloads it again, whatever the
// call returned. nullopt when the library cannot be loaded or lacks the entry point.
std::optional<int32_t> CallWebViewLibrary(const std::string& library_path,
                                          const TWebViewCall& call);

}  // namespace tavora
