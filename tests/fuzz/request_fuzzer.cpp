// libFuzzer target: whole HTTP requests through the program's own request pipeline (cross-site
// guard, ui files, access gate, suite routes, salon routes), on the real object graph (records
// store on a database file, suite manager, static files), without sockets.
//
// Every input starts from the same small shop (a stylist, a service, a product, a booking, a
// sale, a payout, a few ui files), copied afresh from a template folder, so a crash reproduces
// from its input alone. An input holds up to four requests (see fuzz_request.h).
//
// Besides crashes, leaks and undefined behaviour, every answer is checked: a status from 100 to
// 599, and a JSON answer that is valid JSON. A 500 answer is printed once per message, for the
// run's log (it is a refusal the route did not foresee, not a crash).
//
// Kept away from the outside world: routes whose work leaves the shop folder are not served (the
// hardware routes and message sends reach the print scheduler and serial ports, the backup
// folders setting names any folder of the machine, the folder picker starts a desktop program,
// restart-update ends the process); desktop actions (open an address, show a notification) do nothing; the vendor and
// send-text addresses, the payment providers, the print scheduler and the server's own port
// (team sync's loopback calls) point at a closed port on 127.0.0.1.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "api/salon_routes.h"
#include "app/salon_server.h"
#include "fuzz_request.h"
#include "store/salon_db.h"
#include "suite/access/pin_hash.h"
#include "suite/suite_routes.h"

namespace tavora::fuzz {
namespace {

namespace fs = std::filesystem;

// Never bound: the server is not started. Team sync sends the state reads and phone actions to
// this port on 127.0.0.1, so it is a closed one rather than one a real instance may hold.
constexpr uint16_t kUnboundPort = 9;
const char* const kClosedLocalAddress = "http://127.0.0.1:9";

// The shop every input starts from, built through the pipeline itself.
const char* const kTemplateRequests[] = {
    "POST /api/stylist\n\n"
    R"({"stylistName":"Amina Otieno","phone":"0712345678","specialty":"Braids","chairNo":"Chair 2","commissionPct":30})",
    "POST /api/service\n\n"
    R"({"serviceCode":"BRD-01","serviceName":"Box Braids","category":"Hair Styling","priceKES":2500,"durationMins":120})",
    "POST /api/product\n\n"
    R"({"sku":"OIL-01","productName":"Argan Oil","category":"Oils & Serums","buyingCostKES":400,"sellingPriceKES":850,"stockQty":20,"reorderLevel":5})",
    "POST /api/booking\n\n"
    R"({"clientName":"Wanjiru K","clientPhone":"0722000111","stylistId":1,"serviceId":1,"bookingDate":"2026-03-14","bookingTime":"10:30","chairStation":"Chair 2","notes":"First visit"})",
    "POST /api/sale\n\n"
    R"({"clientName":"Wanjiru K","clientPhone":"0722000111","stylistId":1,"bookingId":1,"services":[{"serviceId":1,"qty":1}],"products":[{"productId":1,"qty":2}],"paymentMethod":"Cash","cashAmountKES":5000})",
    "POST /api/commission-payout\n\n"
    R"({"stylistId":1,"amountKES":300,"paymentMethod":"Cash","paymentRef":"","notes":"Weekly"})",
};

// The ui files the static stage serves (the real ones are built by the front-end bundler).
const std::pair<const char*, const char*> kUiFiles[] = {
    {"ui/index.html", "<!doctype html><title>Tavora</title><script src=tavora-shell.js></script>"},
    {"ui/tavora-shell.js", "console.log('shell');\n"},
    {"ui/tavora-mobile-first.css", "body{margin:0}\n"},
    {"ui/img/logo.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
};

struct TFuzzFolders {
  fs::path root;       // removed at exit
  fs::path shop;       // the template every input copies
  fs::path work;       // the copy the current input runs on
};

TFuzzFolders& Folders() {
  static TFuzzFolders folders;
  return folders;
}

std::string AppFolder(const fs::path& folder) { return folder.string() + "/"; }

// Desktop actions that do nothing and report success.
TDesktopActions QuietDesktop() {
  return {[](const std::string&) { return true; },
          [](const std::string&, const std::string&) { return true; }, [] {}};
}

// The server object graph on one application folder, as the program builds it; never started.
class TShop {
 public:
  explicit TShop(const fs::path& folder)
      : store_(AppFolder(folder) + "data/salon_spa.sqlite3"),
        server_(store_, AppFolder(folder), kUnboundPort, QuietDesktop(),
                TManagerTiming{3600 * 1000, 3600 * 1000}) {}
  TApiReply Serve(const TApiRequest& request) { return server_.Pipeline().Serve(request); }
  const TRouteIndex& Routes() const { return server_.Routes(); }

 private:
  TSalonSpaDB store_;
  TSalonServer server_;
};

// Routes whose work leaves the shop folder: the machine's print scheduler, serial ports (the modem
// sends text), other folders, desktop programs, or the process itself.
bool LeavesTheShop(const std::string& path) {
  static const std::set<std::string> kPaths = {
      "/api/tavora/messaging/send", "/api/tavora/sms/send",      "/api/tavora/backup/config",
      "/api/tavora/backup/pick-folder", "/api/tavora/restart-update"};
  return path.find("/hardware/") != std::string::npos || kPaths.count(path) > 0;
}

bool IsJsonAnswer(const TApiReply& reply) {
  return reply.content_type == kJsonContentType && reply.file_path.empty() && !reply.encoded;
}

// Aborts (a finding) when the answer breaks what every answer must hold.
void CheckReply(const TApiRequest& request, const TApiReply& reply) {
  if (reply.status < 100 || reply.status > 599) {
    std::fprintf(stderr, "status %d for %s %s\n", reply.status, request.method.c_str(),
                 request.path.c_str());
    abort();
  }
  if (IsJsonAnswer(reply) && !reply.body.empty() && !Json::accept(reply.body)) {
    std::fprintf(stderr, "invalid JSON answer (status %d) for %s %s: %.300s\n", reply.status,
                 request.method.c_str(), request.path.c_str(), reply.body.c_str());
    abort();
  }
}

void NoteServerError(const TApiRequest& request, const TApiReply& reply) {
  if (reply.status != 500) return;
  static std::mutex mutex;
  static std::set<std::string> seen;
  // One line per route and kind of message (its start), not per input.
  std::string kind = request.method + " " + request.path + " " + reply.body.substr(0, 60);
  std::lock_guard<std::mutex> guard(mutex);
  if (seen.insert(kind).second)
    std::fprintf(stderr, "500: %s %s -> %.300s\n", request.method.c_str(), request.path.c_str(),
                 reply.body.c_str());
}

void WriteFile(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void CheckEverySeeded(const TRouteIndex& routes);

void BuildShopTemplate(const fs::path& shop) {
  for (const auto& [name, content] : kUiFiles) WriteFile(shop / name, content);
  // The vendor and the payment providers are reached through deployment.json: keep them on the
  // closed port.
  Json deployment = Json::object();
  for (const char* base : {"vendorApiBase", "paystackApiBase", "paypalLiveBase", "paypalSandboxBase"})
    deployment[base] = kClosedLocalAddress;
  WriteFile(shop / "deployment.json", deployment.dump());
  TShop built(shop);
  CheckEverySeeded(built.Routes());
  for (const char* text : kTemplateRequests) {
    TApiReply reply = built.Serve(ReadRequest(text));
    if (reply.status != 200) {
      std::fprintf(stderr, "template request refused (%d): %s\n%s\n", reply.status, text,
                   reply.body.c_str());
      abort();
    }
  }
}

// Every (method, path) some seed requests.
std::set<std::pair<std::string, std::string>> SeededRoutes() {
  std::set<std::pair<std::string, std::string>> seeded;
  for (const fs::directory_entry& entry : fs::directory_iterator(TAVORA_FUZZ_SEEDS)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const TApiRequest& request : ReadRequests(text))
      seeded.emplace(request.method, request.path);
  }
  return seeded;
}

// Aborts when a route row that is served has no seed.
void CheckEverySeeded(const TRouteIndex& routes) {
  const auto seeded = SeededRoutes();
  bool missing = false;
  for (const TRoute& route : routes.Rows()) {
    if (LeavesTheShop(route.path) || seeded.count({route.method, route.path})) continue;
    std::fprintf(stderr, "no fuzz seed for %s %s\n", route.method.c_str(), route.path.c_str());
    missing = true;
  }
  if (missing) abort();
}

void RemoveFolders() {
  std::error_code ignored;
  fs::remove_all(Folders().root, ignored);
}

void Prepare() {
  std::string pattern = (fs::temp_directory_path() / "tavora-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) abort();
  TFuzzFolders& folders = Folders();
  folders.root = pattern;
  folders.shop = folders.root / "shop";
  folders.work = folders.root / "work";
  atexit(RemoveFolders);
  // The sealing key of the stores lives under the configuration folder: keep it in ours.
  setenv("XDG_CONFIG_HOME", (folders.root / "config").c_str(), 1);
  setenv("TAVORA_API_BASE", kClosedLocalAddress, 1);
  setenv("TAVORA_MSPACE_URL", kClosedLocalAddress, 1);
  setenv("CUPS_SERVER", "127.0.0.1:9", 1);
  BuildShopTemplate(folders.shop);
}

// TAVORA_FUZZ_SHOW=1 prints every answer's status and start, to check that the seeds are served.
void ShowReply(const TApiRequest& request, const TApiReply& reply) {
  static const bool show = std::getenv("TAVORA_FUZZ_SHOW") != nullptr;
  if (!show) return;
  std::fprintf(stderr, "%d %s %s: %.160s\n", reply.status, request.method.c_str(),
               request.path.c_str(), reply.body.c_str());
}

// A fresh copy of the shop for each input. libFuzzer's time-out timer is a signal whose handler
// does not restart system calls, so a file copy can end with EINTR: start the copy again.
void CopyShop(const TFuzzFolders& folders) {
  for (int attempt = 1;; ++attempt) {
    fs::remove_all(folders.work);
    std::error_code error;
    fs::copy(folders.shop, folders.work, fs::copy_options::recursive, error);
    if (!error) return;
    if (error != std::errc::interrupted || attempt == 10)
      throw fs::filesystem_error("cannot copy the shop", folders.shop, folders.work, error);
  }
}

void ServeInput(std::string_view input) {
  const TFuzzFolders& folders = Folders();
  CopyShop(folders);
  TShop shop(folders.work);
  for (const TApiRequest& request : ReadRequests(input)) {
    if (LeavesTheShop(request.path)) continue;
    TApiReply reply = shop.Serve(request);
    ShowReply(request, reply);
    CheckReply(request, reply);
    NoteServerError(request, reply);
  }
}

}  // namespace
}  // namespace tavora::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // New PINs hashed at the production count would spend most of the minute in PBKDF2, which
  // the fuzzer cannot steer; a low count leaves the time to the request pipeline.
  tavora::SetPinIterations(1000);
  tavora::fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavora::fuzz::ServeInput(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
