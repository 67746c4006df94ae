// The host routine: shows the application headless, in the web-view window or in the browser
// beside the terminal controller.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavora {

class TStopSignal;

inline constexpr const char* kWindowTitle =
    "Tavora Salon: Barber & Spa \xE2\x80\x94 Chair Checkout, Bookings & Commissions";
inline constexpr int kWindowWidth = 1380;
inline constexpr int kWindowHeight = 860;
inline constexpr int kPreferredPort = 19022;

struct THostSettings {
  std::string app_folder;  // ends in '/'
  std::string title;
  std::string url;  // built from the port the server bound
  int width = 0;
  int height = 0;
  std::vector<std::string> arguments;    // command line without the program name
  std::vector<std::string> environment;  // "NAME=VALUE" entries
};

// Returns when the user has finished (window closed, "q") or a stop was requested. While the
// web-view library holds this thread, a stop request runs end_from_signal on the signal
// watcher thread instead; it must end the program itself.
void RunHost(const THostSettings& settings, TStopSignal& stop,
             const std::function<void()>& end_from_signal);

}  // namespace tavora
