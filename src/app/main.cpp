#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "api/api_thread.h"
#include "platform/app_folder.h"
#include "store/salon_db.h"

int main() {
  using namespace tavora;
  try {
    std::string folder = ApplicationFolder();
    TSalonSpaDB store(folder + "data/salon_spa.sqlite3");
    TSalonSpaApiThread api(store, folder, 19022);
    api.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    std::printf("http://127.0.0.1:%d/\n", api.Port());
    api.WaitFor();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Tavora Salon could not start: %s\n", e.what());
    return 1;
  }
  return 0;
}
