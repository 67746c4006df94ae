// The update check against a stand-in vendor and a key pair made for the run.
#include "suite/updates/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/json_read.h"
#include "common/text.h"
#include "suite/feature_services.h"
#include "suite/suite_helpers.h"
#include "suite/tavora_manager.h"
#include "support/signing_key.h"
#include "support/temp_app_folder.h"
#include "support/vendor_suite.h"

namespace tavora {
namespace {

using testing::TFakeReply;
using testing::TSigningKey;
using testing::TVendorSuite;

// The manifest route each check asks first; a check that stops before downloading leaves this as
// the only requested path.
const char* const kManifestPath = "/api/suite/tavora-salon-spa/update-manifest";
const std::string kNewProgram = "#!/bin/sh\necho \"new $*\" > \"$(dirname \"$0\")/started.txt\"\n";
const std::string kNewShell = "window.tavoraShell = 2;\n";

// A function-local static, so every test shares one key pair and the public key given to the suite
// matches every signature made here.
const TSigningKey& Key() {
  static const TSigningKey key;
  return key;
}

// A missing file yields an empty string, which the restart test's polling loop relies on.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Sorted so comparisons don't depend on directory order; directory_iterator throws on a missing
// folder, so these tests rely on the updates folder existing even when empty.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A manifest offering 1.3.0 with a correctly signed program file.
Json SignedOffer(const std::string& base, const std::string& version = "1.3.0") {
  // The signed text binds product, platform, version and the lower-case hash, while the manifest
  // sends the hash upper-cased, so the check must accept it without regard to case.
  std::string hash = Sha256Hex(kNewProgram);
  return {{"latest_version", version},
          {"release_notes", "<b>Faster</b> receipts"},
          {"binary_update_url", base + "/files/new.bin"},
          {"binary_sha256", UpperAscii(hash)},
          {"binary_sig", Key().SignHex(BinarySignedText("tavora-salon-spa", "linux64", version,
                                                        hash))}};
}

// Here the signature hex is upper-cased instead, so it too must be read without regard to case.
Json SignedShell(const std::string& base, const std::string& content = kNewShell) {
  std::string hash = Sha256Hex(content);
  return {{"live_shell_url", base + "/files/shell.js"},
          {"live_shell_sha256", hash},
          {"live_shell_sig", UpperAscii(Key().SignHex(ShellSignedText(hash)))}};
}

class UpdateCheckTest : public ::testing::Test {
 protected:
  // The suite gets this run's public key; the target's argument "it's" checks that the apply
  // script quotes arguments holding an apostrophe.
  UpdateCheckTest() : env_(Json{{"updateSigningPublicKey", Key().PublicPem()}}) {
    env_.Manager().Updates().SetTarget({Folder() + "salon-program", {"--headless", "it's"}, 0});
  }

  std::string Folder() { return env_.suite.Folder().Path(); }
  std::string Base() { return env_.vendor.BaseUrl(); }
  void Offer(const Json& manifest) {
    env_.vendor.Script("GET", kManifestPath, {200, manifest.dump()});
  }
  // The program body can be swapped for wrong or truncated bytes, while the shell file always
  // serves kNewShell.
  void ServeFiles(const std::string& program = kNewProgram) {
    env_.vendor.Script("GET", "/files/new.bin", {200, program, "application/octet-stream"});
    env_.vendor.Script("GET", "/files/shell.js", {200, kNewShell, "text/javascript"});
  }
  std::string Status() { return env_.Manager().Updates().Snapshot().status; }
  // Paths the vendor was asked for, manifest included.
  std::vector<std::string> Asked() {
    std::vector<std::string> paths;
    for (const auto& request : env_.vendor.Requests()) paths.push_back(request.path);
    return paths;
  }

  TVendorSuite env_;
};

TEST_F(UpdateCheckTest, AVerifiedProgramIsDownloadedAndWaitsForTheRestart) {
  Offer(SignedOffer(Base()));
  ServeFiles();
  // The manifest names no shell, so exactly two requests are expected: the manifest and the
  // program.
  UpdateCheck(UpdateCheckServicesOf(env_.Manager()));

  EXPECT_EQ(Status(), "ready_to_restart");
  auto requests = env_.vendor.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The manifest query carries the platform and the current version, 1.2.0.
  EXPECT_EQ(requests[0].query, "os=linux64&current=1.2.0");
  // Only the apply script and a file named from product, version and platform are kept.
  EXPECT_EQ(FilesIn(Folder() + "updates"),
            (std::vector<std::string>{"apply_update.sh", "tavora-salon-spa_1.3.0_linux64.bin"}));
  EXPECT_EQ(ReadFile(Folder() + "updates/tavora-salon-spa_1.3.0_linux64.bin"), kNewProgram);
  EXPECT_EQ(env_.Manager().Updates().Snapshot().pending_script,
            Folder() + "updates/apply_update.sh");

  Json notice = env_.Manager().LoadJsonStore(TStore::Notifications).at(0);
  EXPECT_EQ(notice["title"], "Tavora Salon: Barber & Spa Update Ready (v1.3.0)");
  EXPECT_EQ(notice["body"], "Verified update downloaded in background. Restart anytime to apply.");
  EXPECT_EQ(notice["kind"], "update");
  // The release notes pass through unescaped, and the first check counts as one.
  EXPECT_EQ(InfoJson(InfoServicesOf(env_.Manager()))["update"].dump(),
            R"({"status":"ready_to_restart","currentVersion":"1.2.0","latestVersion":"1.3.0",)"
            R"("releaseNotes":"<b>Faster</b> receipts","readyToRestart":true,"checksDone":1})");

  // A check while the update waits asks nothing, and still counts as ended.
  env_.vendor.ClearRequests();
  // The counter still rises to 2 although no request is made.
  UpdateCheck(UpdateCheckServicesOf(env_.Manager()));
  EXPECT_EQ(env_.Manager().Updates().Snapshot().checks_done, 2);
  // A background cycle also leaves the waiting update alone.
  env_.Manager().BackgroundCycle();
  EXPECT_TRUE(env_.vendor.Requests().empty());
  EXPECT_EQ(Status(), "ready_to_restart");
}

TEST_F(UpdateCheckTest, NothingIsFetchedOrKeptUnlessEveryCheckHolds) {
  std::string base = Base();
  // The manifest is taken by value, so the shared offer stays intact; a null value removes the key
  // instead of setting it.
  auto with = [&](Json manifest, const char* name, Json value) {
    if (value.is_null()) manifest.erase(name);
    else manifest[name] = value;
    return manifest;
  };
  Json offer = SignedOffer(base);
  // A valid signature, but over another version and hash, so it must not verify this offer.
  std::string other_sig = Key().SignHex("TVRBINARY1|tavora-salon-spa|linux64|1.3.1|x");
  // Each case names the vendor's manifest reply, the bytes served for the program, the status
  // expected and whether the program was fetched; an HTML error page and a non-object both count
  // as offline, and an offer with no address is only announced.
  struct {
    const char* why;
    TFakeReply manifest;
    std::string program;  // what the download address serves
    const char* status;
    bool fetched;
  } cases[] = {
      {"html page", {502, "<html>Bad gateway</html>", "text/html"}, kNewProgram, "offline", false},
      {"array", {200, "[1]"}, kNewProgram, "offline", false},
      {"same version", {200, with(offer, "latest_version", "v1.2.0").dump()}, kNewProgram,
       "up_to_date", false},
      {"no address", {200, with(offer, "binary_update_url", "").dump()}, kNewProgram,
       "announced", false},
      {"no hash", {200, with(offer, "binary_sha256", nullptr).dump()}, kNewProgram, "up_to_date",
       false},
      {"no signature", {200, with(offer, "binary_sig", nullptr).dump()}, kNewProgram,
       "up_to_date", false},
      {"signature of another version", {200, with(offer, "binary_sig", other_sig).dump()},
       kNewProgram, "up_to_date", false},
      {"signed version that is no plain version",
       {200, SignedOffer(base, "1.3.0;touch x").dump()}, kNewProgram, "up_to_date", false},
      {"wrong bytes", {200, offer.dump()}, kNewProgram + "#", "up_to_date", true},
      {"truncated", {200, offer.dump()}, kNewProgram.substr(0, 10), "up_to_date", true},
  };
  // Every check counts, failed ones included, so the expected counter rises by one per case.
  int checks = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Cleared per case so Asked covers this check alone.
    env_.vendor.ClearRequests();
    env_.vendor.Script("GET", kManifestPath, c.manifest);
    ServeFiles(c.program);
    UpdateCheck(UpdateCheckServicesOf(env_.Manager()));
    EXPECT_EQ(Status(), c.status);
    // One request means the check stopped after the manifest; two means the bytes were fetched and
    // then dropped.
    EXPECT_EQ(Asked().size(), c.fetched ? 2u : 1u);
    // Nothing may be kept, not even the apply script.
    EXPECT_TRUE(FilesIn(Folder() + "updates").empty());
    EXPECT_TRUE(env_.Manager().Updates().Snapshot().pending_script.empty());
    EXPECT_EQ(env_.Manager().Updates().Snapshot().checks_done, ++checks);
  }

  // A failed download (HTTP error) leaves nothing behind either.
  env_.vendor.Script("GET", kManifestPath, {200, offer.dump()});
  // An HTTP 500 on the program download.
  env_.vendor.Script("GET", "/files/new.bin", {500, "oops", "text/plain"});
  UpdateCheck(UpdateCheckServicesOf(env_.Manager()));
  EXPECT_EQ(Status(), "up_to_date");
  EXPECT_TRUE(FilesIn(Folder() + "updates").empty());
}

TEST_F(UpdateCheckTest, AnUnreachableVendorOrABadKeyChangesNothing) {
  Json offer = SignedOffer(Base());
  // A port where nothing is expected to answer, so the manifest request fails and the status is
  // offline.
  env_.PointAt("http://127.0.0.1:" + std::to_string(testing::FreePort()),
               {{"updateSigningPublicKey", Key().PublicPem()}});
  UpdateCheck(UpdateCheckServicesOf(env_.Manager()));
  EXPECT_EQ(Status(), "offline");

  // With an unreadable key the manifest is still fetched, but no download follows.
  env_.PointAt(Base(), {{"updateSigningPublicKey", "not a key"}});
  Offer(offer);
  ServeFiles();
  UpdateCheck(UpdateCheckServicesOf(env_.Manager()));
  EXPECT_EQ(Status(), "up_to_date");
  EXPECT_EQ(Asked(), std::vector<std::string>{kManifestPath});
}

TEST_F(UpdateCheckTest, ASignedShellIsInstalledWholeAndOnlyWhenItDiffers) {
  std::string installed = Folder() + "ui/tavora-shell.js";
  Offer(SignedShell(Base()));
  ServeFiles();
  UpdateCheck(UpdateCheckServicesOf(env_.Manager()));
  EXPECT_EQ(ReadFile(installed), kNewShell);
  // Installing a shell doesn't change the status or touch the updates folder.
  EXPECT_EQ(Status(), "up_to_date");
  EXPECT_TRUE(FilesIn(Folder() + "updates").empty());

  env_.vendor.ClearRequests();
  // The served hash matches the installed file, so only the manifest is asked.
  UpdateCheck(UpdateCheckServicesOf(env_.Manager()));  // already in place: nothing downloaded
  EXPECT_EQ(Asked(), std::vector<std::string>{kManifestPath});

  std::string other = "window.tavoraShell = 3;\n";
  // The hash is of the other content while the signature covers kNewShell's hash, so verification
  // fails before any download.
  Json bad_signature = SignedShell(Base(), other);
  bad_signature["live_shell_sig"] = SignedShell(Base())["live_shell_sig"];
  // Correctly signed for the other content, but the served bytes hash differently and are
  // discarded after download.
  Json wrong_bytes = SignedShell(Base(), other);  // the address still serves kNewShell
  struct {
    Json manifest;
    size_t requests;  // the bad signature fetches nothing; wrong bytes are fetched and dropped
  } cases[] = {{bad_signature, 1}, {wrong_bytes, 2}};
  for (const auto& c : cases) {
    env_.vendor.ClearRequests();
    Offer(c.manifest);
    UpdateCheck(UpdateCheckServicesOf(env_.Manager()));
    EXPECT_EQ(Asked().size(), c.requests);
    EXPECT_EQ(ReadFile(installed), kNewShell);
    EXPECT_TRUE(FilesIn(Folder() + "updates").empty());
  }
}

// The apply script on a copy of a program: the restart route starts it and asks for the end.
TEST_F(UpdateCheckTest, TheRestartRouteAppliesTheUpdateWithTheProgramsArguments) {
  std::string program = Folder() + "salon-program";
  // Old contents that the apply script must keep as a .bak copy.
  std::ofstream(program) << "old program\n";
  Offer(SignedOffer(Base()));
  ServeFiles();
  UpdateCheck(UpdateCheckServicesOf(env_.Manager()));
  ASSERT_EQ(Status(), "ready_to_restart");

  int end_requests = 0;
  // Counts end requests instead of ending the test process.
  env_.Manager().Desktop().end_program = [&end_requests] { ++end_requests; };
  auto reply = env_.suite.Request("POST", "/api/tavora/restart-update");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, R"({"ok":true,"restarting":true})");
  EXPECT_EQ(end_requests, 1);

  std::string started = Folder() + "started.txt";
  // Polls up to 200 × 25 ms = 5 s until the new program has run and the script has emptied the
  // updates folder.
  for (int i = 0; i < 200 && (ReadFile(started).empty() || !FilesIn(Folder() + "updates").empty());
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  // Both arguments, apostrophe included, reach the new program unchanged.
  EXPECT_EQ(ReadFile(started), "new --headless it's\n");
  EXPECT_EQ(ReadFile(program), kNewProgram);
  EXPECT_EQ(ReadFile(program + ".bak"), "old program\n");
  EXPECT_TRUE(FilesIn(Folder() + "updates").empty());  // the script deleted itself

  // Without a pending update nothing ends: the route refuses and the till keeps serving.
  reply = env_.suite.Request("POST", "/api/tavora/restart-update");
  // A second restart with nothing pending is refused with 409 and asks for no end.
  EXPECT_EQ(reply->status, 409);
  EXPECT_EQ(reply->body, R"({"ok":false,"error":"No update is waiting to be installed."})");
  EXPECT_EQ(end_requests, 1);
}

TEST_F(UpdateCheckTest, CheckUpdateAnswersAtOnceAndAsksTheVendorInTheBackground) {
  // Offers the current version, so the background check finds nothing new.
  Offer({{"latest_version", "1.2.0"}});
  auto reply = env_.suite.Request("POST", "/api/tavora/check-update");
  ASSERT_TRUE(reply);
  Json answer = Json::parse(reply->body);
  EXPECT_EQ(answer["ok"], true);
  EXPECT_FALSE(answer["message"].get<std::string>().empty());
  // The reply comes before the vendor is asked, so the test polls for the request.
  for (int i = 0; i < 200 && Asked().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(Asked(), std::vector<std::string>{kManifestPath});
}

}  // namespace
}  // namespace tavora
