/*
 * Builds the controller's banner text, maps typed lines to commands, and runs the loop that
 * reopens the browser or quits until input ends or a stop is requested.
 */
#include "app/controller.h"

#include "common/text.h"

namespace tavora {

std::string ControllerText(const std::string& title, const std::string& url) {
  return title + " local database engine is active at " + url +
         "\r\nKeep this window open while working, or install Microsoft Edge WebView2 Runtime "
         "for native single-window mode.";
}

int ControllerCommandFor(std::string_view line) {
  std::string word = LowerAscii(Trim(line));
  if (word.empty() || word == "o") return kCommandOpenApplication;
  if (word == "q") return kCommandSaveAndQuit;
  return 0;
}

void RunController(const std::string& title, const std::string& url, const TControllerIo& io) {
  io.print(title + " \xE2\x80\x94 Engine Running\n" + ControllerText(title, url) + "\n");
  if (io.interactive) {
    io.print("Press Enter or o to open the application again, q to save and quit.\n");
    // A nullopt line, meaning the input ended or a stop was asked, leaves the loop for the wait
    // below.
    while (std::optional<std::string> line = io.read_line()) {
      int command = ControllerCommandFor(*line);
      if (command == kCommandOpenApplication) io.open_browser();
      if (command == kCommandSaveAndQuit) return;
    }
  }
  // Reached without a terminal or after the input ended; "q" returns above, so quitting never
  // waits here.
  io.wait_for_stop();
}

}  // namespace tavora
