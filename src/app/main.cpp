// The program, and its composition root: builds the records store, then the server side (suite
// manager, request pipeline, server thread), opens the window on the port the server bound, and
// ends in order when the user is done or a stop signal arrives.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <utility>

#include "app/host.h"
#include "app/orderly_end.h"
#include "app/port_wait.h"
#include "app/salon_server.h"
#include "platform/app_folder.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/open_files.h"
#include "platform/self_stop.h"
#include "platform/stop_signal.h"
#include "store/salon_db.h"

// Time for the restart route's answer to reach the window before the program ends.
constexpr int kRestartAnswerGraceMs = 300;

// Descriptors the server may need at once: every connection it serves, queues or tells it is
// busy, plus the database, logs and the listen queue's sockets, with room to spare.
constexpr long kOpenFilesWanted = 4096;

int main(int argc, char** argv) {
  using namespace tavora;
  TStopSignal stop;  // first: every thread started later inherits the blocked stop signals
  RaiseOpenFileLimit(kOpenFilesWanted);

  std::string folder = ApplicationFolder();
  std::error_code ec;
  std::filesystem::current_path(folder, ec);  // libraries and relative files beside the program

  std::unique_ptr<TSalonSpaDB> store;
  std::unique_ptr<TSalonServer> server;
  TOrderlyEnd end(server, store);

  std::string database = folder + "data/salon_spa.sqlite3";
  try {
    store = std::make_unique<TSalonSpaDB>(database);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Tavora Salon cannot start: the database %s could not be opened: %s\n",
                 database.c_str(), e.what());
    return 1;
  }

  try {
    server = std::make_unique<TSalonServer>(
        *store, folder, kPreferredPort,
        TDesktopActions{OpenInDefaultBrowser, ShowDesktopNotification,
                        [] { RequestStopSoon(kRestartAnswerGraceMs); }});
    TUpdateTarget target;
    target.program_args.assign(argv + 1, argv + argc);
    server->Manager().Updates().SetTarget(std::move(target));
    server->Start();
    THostSettings settings{folder,
                           kWindowTitle,
                           BoundServerUrl(server->BoundPort(), kPreferredPort),
                           kWindowWidth,
                           kWindowHeight,
                           {argv + 1, argv + argc},
                           EnvironmentEntries()};
    RunHost(settings, stop, [&end] {
      end.Run();
      std::fflush(nullptr);
      std::_Exit(0);
    });
  } catch (const std::exception& e) {
    end.Run();
    std::fprintf(stderr, "Tavora Salon stopped after an error: %s\n", e.what());
    return 1;
  }
  end.Run();
  return 0;
}
