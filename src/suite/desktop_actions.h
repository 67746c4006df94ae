// Desktop actions the program performs on the shop's PC; replaceable so tests never open a
// browser or a toast.
#pragma once

#include <functional>
#include <string>

namespace tavora {

// Set them before the manager serves requests.
struct TDesktopActions {
  std::function<bool(const std::string& url)> open_url;
  std::function<bool(const std::string& title, const std::string& body)> show_notification;
  // Asks the program to end in order soon (after the current answer has gone out).
  std::function<void()> end_program;
};

}  // namespace tavora
