// A stand-in web-view host library. It records its six arguments, one per line, in
// "webview_call.txt" of the application folder it is given and returns the number written in
// "webview_result.txt" there (1 when that file is missing).
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int32_t tavora_run_webview2(const char* title, const char* url, int32_t width,
                                       int32_t height, const char* app_folder,
                                       const char* icon_path) {
  std::string folder = app_folder;
  std::ofstream(folder + "webview_call.txt") << title << '\n'
                                             << url << '\n'
                                             << width << '\n'
                                             << height << '\n'
                                             << app_folder << '\n'
                                             << icon_path << '\n';
  int32_t result = 1;
  std::ifstream(folder + "webview_result.txt") >> result;
  return result;
}
