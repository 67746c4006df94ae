// Saved customers at scale: 10,000 customers on file, then the save route (a new customer, and
// an edit of an existing one) and the list route, each through the suite dispatcher as a request
// would run them, against the floor of reading and rewriting the same store file once.
// Reports medians of wall time and the store file's size.
//
// Usage: customers_bench [customers] [rounds]   (defaults 10000 and 30)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/request_pipeline.h"
#include "suite/suite_routes.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

double MedianOf(int rounds, const std::function<void(int)>& work) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    work(i);
    times.push_back(Milliseconds(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Customers as the counter saves them: every member filled, ids in saving order.
Json SeedCustomers(int count) {
  Json list = Json::array();
  for (int i = count - 1; i >= 0; --i) {
    char id[32];
    std::snprintf(id, sizeof id, "CUST-20260101%09d", i);
    list.push_back(Json{{"id", id},
                        {"name", "Customer " + std::to_string(i)},
                        {"phone", "+2547" + std::to_string(10000000 + i)},
                        {"email", "customer" + std::to_string(i) + "@example.com"},
                        {"kraPin", "A00" + std::to_string(1000000 + i) + "Z"},
                        {"address", "Moi Avenue, Nairobi"},
                        {"nfcTag", "04A2" + std::to_string(100000 + i)},
                        {"notes", "Prefers the corner chair"},
                        {"updatedAt", "2026-01-01 09:00:00"}});
  }
  return list;
}

// Through the suite's rows as the program serves them (body parsed, gate, handler).
TApiReply Serve(const TRouteIndex& routes, TTavoraManager& manager, const std::string& method,
                const std::string& body) {
  TApiRequest request;
  request.method = method;
  request.path = "/api/tavora/customers";
  request.body = body;
  return *ServeRoute(routes, manager.Access(), request);
}

void Report(const char* label, double ms) {
  std::printf("%-48s %9.2f ms\n", label, ms);
}

}  // namespace
}  // namespace tavora

int main(int argc, char** argv) {
  using namespace tavora;
  namespace fs = std::filesystem;
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;

  std::string folder = (fs::temp_directory_path() / "tavora-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  int status = 0;
  {
    TTavoraManager manager("tavora-salon", "Tavora Salon", folder + "/app", 19022);
    TRouteTable rows;
    AddSuiteRoutes(rows, manager);
    const TRouteIndex routes(std::move(rows));
    manager.SaveJsonStore(TStore::Customers, SeedCustomers(count));
    const auto file_size = fs::file_size(DataPath(manager.Identity(), "tavora_customers.json"));
    std::printf("%d customers, store file %.1f KiB\n", count, file_size / 1024.0);

    Report("floor: load and rewrite the store once", MedianOf(rounds, [&](int) {
              manager.SaveJsonStore(TStore::Customers, manager.LoadJsonStore(TStore::Customers));
            }));
    Report("list (GET)", MedianOf(rounds, [&](int) {
             if (Serve(routes, manager, "GET", "").status != 200) status = 1;
           }));
    Report("save an existing customer (POST, edit)", MedianOf(rounds, [&](int i) {
              std::string body = R"({"id":"CUST-20260101000000007","name":"Customer 7","phone":")" +
                                 std::to_string(i) + R"("})";
              if (Serve(routes, manager, "POST", body).status != 200) status = 1;
            }));
    Report("save a new customer (POST)", MedianOf(rounds, [&](int i) {
              std::string body = R"({"name":"Walk-in )" + std::to_string(i) + R"(","phone":"0700"})";
              if (Serve(routes, manager, "POST", body).status != 200) status = 1;
            }));
  }
  fs::remove_all(folder);
  if (status != 0) std::fprintf(stderr, "a request was refused\n");
  return status;
}
