// Opening the user's default browser.
#pragma once

#include <string>

namespace tavora {

// Starts the desktop's "open" helper (xdg-open) on url, without waiting for it. The url travels
// as one argument, never through a shell. False when the helper could not be started.
bool OpenInBrowser(const std::string& url);

}  // namespace tavora
