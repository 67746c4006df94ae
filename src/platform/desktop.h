// The desktop session: notifications and the default browser.
#pragma once

#include <string>

namespace tavora {

// True when a graphical session is present (DISPLAY or WAYLAND_DISPLAY set).
bool HasDesktopSession();

// Shows a desktop notification through notify-send (4500 ms limit). False when there is no
// desktop session or the notification could not be shown.
bool ShowDesktopNotification(const std::string& title, const std::string& body);

// Hands a web address to the desktop's default browser (xdg-open, one argument, no shell) and
// returns without waiting. False when the opener could not be started.
bool OpenInDefaultBrowser(const std::string& url);

}  // namespace tavora
