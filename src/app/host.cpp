/*
 * Chooses how the application is shown. Headless mode prints the address and waits for a stop.
 * Otherwise the web-view window is tried, and if it cannot be shown, the browser opens beside the
 * terminal controller. A stop request is checked before each step, so a stop that arrives before
 * or between them ends the host at once.
 */
#include "app/host.h"

#include <cstdio>

#include "app/controller.h"
#include "app/run_mode.h"
#include "app/webview_call.h"
#include "platform/browser.h"
#include "platform/console.h"
#include "platform/stop_signal.h"

namespace tavora {
namespace {

void Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

void OpenBrowserOrPrint(const std::string& url) {
  if (!OpenInBrowser(url)) Print("Open this address in your browser: " + url + "\n");
}

bool ShowInWebViewUntilClosed(const THostSettings& settings, const std::string& url,
                              TStopSignal& stop, const std::function<void()>& end_from_signal) {
  // While the web view holds this thread, a stop request runs end_from_signal on the watcher
  // thread instead. The handler is cleared once the window returns.
  stop.SetHandler(end_from_signal);
  bool shown = !stop.Requested() && ShowInWebView(settings.app_folder, settings.title, url,
                                                  settings.width, settings.height);
  stop.SetHandler({});
  return shown;
}

void ShowInBrowserWithController(const std::string& title, const std::string& url,
                                 TStopSignal& stop) {
  OpenBrowserOrPrint(url);
  TControllerIo io;
  io.interactive = InputIsTerminal();
  // The lambdas capture stop and url by reference; this holds because RunController returns before
  // this function does.
  io.read_line = [&stop] { return ReadConsoleLine(stop); };
  io.open_browser = [&url] { OpenBrowserOrPrint(url); };
  io.wait_for_stop = [&stop] { stop.Wait(-1); };
  io.print = Print;
  RunController(title, url, io);
}

}  // namespace

void RunHost(const THostSettings& settings, TStopSignal& stop,
             const std::function<void()>& end_from_signal) {
  const std::string& url = settings.url;
  if (stop.Requested()) return;
  if (HeadlessRequested(settings.arguments, settings.environment)) {
    Print(settings.title + " local database engine is active at " + url + "\n");
    stop.Wait(-1);
    return;
  }
  if (ShowInWebViewUntilClosed(settings, url, stop, end_from_signal)) return;
  // A false result from the window step means a stop was requested or no window could be shown;
  // only the second falls through to the browser.
  if (stop.Requested()) return;
  ShowInBrowserWithController(settings.title, url, stop);
}

}  // namespace tavora
