// Showing the application in the web-view host library's native window.
#pragma once

#include <string>

namespace tavora {

// Calls the web-view host library beside the program (app_folder ends in '/') with the title,
// url, size, folder and the icon found by FindAppIcon. Blocks until the window is closed. True
// only when the library exists, loads, has its entry point and returned exactly 1.
bool ShowInWebView(const std::string& app_folder, const std::string& title, const std::string& url,
                   int width, int height);

}  // namespace tavora
