/*
 * Loads the web-view library with dlopen, looks up its entry symbol, calls it with the call's
 * texts and window size, then unloads it.
 */
#include <dlfcn.h>

#include "platform/webview_host.h"

namespace tavora {

const char* WebViewLibraryFileName() {
  return "libtavora_webview.so";
}

std::optional<int32_t> CallWebViewLibrary(const std::string& library_path,
                                          const TWebViewCall& call) {
  using TEntry = int32_t (*)(const char*, const char*, int32_t, int32_t, const char*, const char*);
  // The library's own dependencies beside it are found through its RUNPATH ($ORIGIN).
  void* library = dlopen(library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // A library that cannot be loaded gives nullopt.
  if (!library) return std::nullopt;
  auto entry = reinterpret_cast<TEntry>(dlsym(library, "tavora_run_webview2"));
  std::optional<int32_t> result;
  // A missing entry symbol leaves the result empty, and the library is still unloaded.
  if (entry) {
    result = entry(call.title.c_str(), call.url.c_str(), call.width, call.height,
                   call.app_folder.c_str(), call.icon_path.c_str());
  }
  // Runs only after the entry returns, that is after the window was closed.
  dlclose(library);
  return result;
}

}  // namespace tavora
