#include <cstdlib>

#include "platform/desktop.h"
#include "platform/process.h"

namespace tavora {

bool HasDesktopSession() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool ShowDesktopNotification(const std::string& title, const std::string& body) {
  if (!HasDesktopSession()) return false;
  // "--" keeps a title that begins with '-' from being read as an option.
  return RunProcess("notify-send", {"--", title, body}, 4500).ok;
}

bool OpenInDefaultBrowser(const std::string& url) {
  return StartDetachedProcess("xdg-open", {url});
}

}  // namespace tavora
