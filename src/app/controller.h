// The terminal controller: shown beside the browser when there is no web-view window. It keeps
// the program running, reopens the browser on request and quits in order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavora {

inline constexpr int kCommandOpenApplication = 1001;
inline constexpr int kCommandSaveAndQuit = 1002;

// title + " local database engine is active at " + url + CRLF + the keep-open advice.
std::string ControllerText(const std::string& title, const std::string& url);

// kCommandOpenApplication for an empty line or "o", kCommandSaveAndQuit for "q" (trimmed, any
// letter case), 0 for anything else.
int ControllerCommandFor(std::string_view line);

// What the controller talks to; the program wires it to the terminal, tests to fakes.
struct TControllerIo {
  bool interactive = false;                               // input is a terminal
  std::function<std::optional<std::string>()> read_line;  // nullopt: input ended or stop asked
  std::function<void()> open_browser;
  std::function<void()> wait_for_stop;  // returns once a stop was requested
  std::function<void(const std::string&)> print;
};

// Prints the controller text and serves commands until "q" or a stop request. Without a
// terminal, or once the input has ended, it only waits for the stop request.
void RunController(const std::string& title, const std::string& url, const TControllerIo& io);

}  // namespace tavora
