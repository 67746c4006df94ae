// The remote cloud vault through the real server, against a stand-in vendor on 127.0.0.1:
// the upload of a backup run, the status, restore and delete routes, their exact requests and
// every error path. TAVORA_API_BASE points at a closed port throughout: the vault must ignore it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/json_read.h"
#include "crypto/base64.h"
#include "fakes/fake_http_server.h"
#include "store/salon_db.h"
#include "suite/backups/backup_files.h"
#include "suite/backups/cloud_copy.h"
#include "suite/backups/cloud_vault.h"
#include "suite/tavora_manager.h"
#include "support/salon_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TFakeHttpServer;
using testing::TFakeReply;
using testing::TRecordedRequest;
using testing::TScopedEnv;

// Local server routes the tests post to: running a backup, saving the backup settings, and the
// three cloud routes that the server forwards to the vendor.
const char* const kRunNow = "/api/tavora/backup/run-now";
const char* const kConfig = "/api/tavora/backup/config";
const char* const kStatus = "/api/tavora/backup/cloud/status";
const char* const kRestore = "/api/tavora/backup/cloud/restore";
const char* const kDelete = "/api/tavora/backup/cloud/delete";
const std::string kVault = "/api/suite/tavora-salon-spa/cloud-backup";
const char* const kOwner = "owner@shop.example";

// A base URL on a port taken from testing::FreePort, used wherever the tests need an API base or a
// vendor that does not answer.
std::string ClosedPortBase() { return "http://127.0.0.1:" + std::to_string(testing::FreePort()); }

// Member names in the order the object yields them; the tests compare against exact lists, so both
// which members are sent and their order are checked.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// One local-server reply: a request that got no response leaves status 0 and empty members, else
// the status, the raw text and that text parsed by ParseJsonOrDiscarded.
struct TAnswer {
  int status = 0;
  std::string text;
  Json body;
};

// One shop whose vendor base is the stand-in (or, for "unreachable", a closed port).
class TCloudShop {
 public:
  // env_ is declared before the TScopedEnv members, so its path is ready when they are built. Each
  // one sets or clears a variable for the shop's lifetime: HOME and XDG_CONFIG_HOME go into the
  // temporary folder, both display variables are removed, and the computer name is padded so the
  // trimmed device_name can be checked.
  explicit TCloudShop(const std::string& vendor_base = "")
      : home_("HOME", env_.Path()),
        config_home_("XDG_CONFIG_HOME", env_.Path() + "config"),
        display_("DISPLAY", std::nullopt),
        wayland_("WAYLAND_DISPLAY", std::nullopt),
        computer_("COMPUTERNAME", " FRONT-DESK "),
        api_base_("TAVORA_API_BASE", ClosedPortBase()) {
    Json deployment{{"vendorApiBase", vendor_base.empty() ? vendor.BaseUrl() : vendor_base}};
    server_ = std::make_unique<testing::TRunningServer>(deployment.dump());
    // A stalled vendor is given up within a fraction of a second.
    Manager().Outbound().SetTransferLimits({2000, 1024, 400});
  }

  // Posts the body as JSON with a 30-second read timeout; a request that gets no response yields a
  // default TAnswer with status 0, which fails any status check.
  TAnswer Post(const std::string& path, const Json& body) {
    httplib::Client client = server_->Client();
    client.set_read_timeout(30, 0);
    auto res = client.Post(path.c_str(), body.dump(), "application/json");
    if (!res) return {};
    return {res->status, res->body, ParseJsonOrDiscarded(res->body)};
  }
  TTavoraManager& Manager() { return server_->Server().Manager(); }
  testing::TRunningServer& Server() { return *server_; }
  // The proof the tests expect in vault_proof: the vault id is the saved e-mail, or the machine id
  // when none is saved, combined with the password.
  std::string Proof(const std::string& vault_id, const std::string& password) {
    return CloudProof("tavora-salon-spa", vault_id, password);
  }
  // The one request the vendor received.
  TRecordedRequest OnlyRequest() {
    // Records a failure unless exactly one request arrived, but still returns a default request
    // when none did, so the caller's later checks run and report too.
    auto requests = vendor.Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? TRecordedRequest{} : requests.front();
  }
  // Reads the saved backup settings from the app folder's data directory; a missing file is read
  // as empty text.
  Json BackupConfig() {
    return ParseJsonOrDiscarded(
        ReadFileBytes(server_->Folder().Path() + "data/tavora_backup_config.json").value_or(""));
  }
  // Counts sales rows inside the store; -1 comes back only if the callback never set the count.
  long long Sales() {
    long long count = -1;
    server_->Server().Salon().WithStore(
        [&](TSalonSpaDB& store) { count = store.QueryInt("SELECT COUNT(*) FROM sales"); });
    return count;
  }
  // Adds a service priced 500 and sells one of it for cash, so a later restore of an earlier
  // backup can be seen to remove the sale.
  void Sell(const std::string& code) {
    server_->Server().Salon().WithStore([&](TSalonSpaDB& store) {
      int service = testing::AddService(store, code, "Cut " + code, "Hair", 500);
      TSaleRequest sale;
      sale.services = {{service, 1, "", 0}};
      sale.payment_method = "Cash";
      testing::MustSell(store, sale);
    });
  }

  // Public so that tests script replies on it and read its recorded requests; its URL is the
  // vendor base whenever the constructor gets none.
  TFakeHttpServer vendor;

 private:
  // Must stay declared before the TScopedEnv members, which read its path while they are built.
  testing::TTempAppFolder env_;
  TScopedEnv home_, config_home_, display_, wayland_, computer_, api_base_;
  // Created in the constructor body, after every variable above is already in place.
  std::unique_ptr<testing::TRunningServer> server_;
};

// Only the JSON types, the User-Agent and what the transport itself needs.
void ExpectOnlyJsonHeaders(const TRecordedRequest& sent) {
  // Both JSON headers must be present with these exact values; the loop then admits only transport
  // names and User-Agent, so any other header, an authorization one for instance, fails the test.
  EXPECT_EQ(sent.Header("Content-Type"), "application/json");
  EXPECT_EQ(sent.Header("Accept"), "application/json");
  for (const auto& [name, value] : sent.headers) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(name == "Host" || name == "Accept" || name == "Content-Type" ||
                name == "Content-Length" || name == "User-Agent" ||
                name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
                name == "LOCAL_PORT");
  }
}

// The padded password and the padded, mixed-case e-mail check that both are trimmed, and the
// e-mail lower-cased, before they are used.
TEST(CloudBackupTest, UploadSendsTheSavedFileWithTheProofAndRecordsTheCloudCopy) {
  TCloudShop shop;
  shop.vendor.Script("POST", kVault + "/upload", {200, R"({"ok":true,"id":"b1"})"});
  TAnswer run = shop.Post(kRunNow, {{"passphrase", " pass1234 "},
                                    {"cloudEmail", " Owner@Shop.EXAMPLE "},
                                    {"uploadToCloud", true}});
  ASSERT_EQ(run.status, 200) << run.text;
  std::string file_name = run.body["fileName"];
  EXPECT_EQ(run.body["status"], "ok");
  EXPECT_EQ(run.body["cloudSaved"], true);
  EXPECT_EQ(run.body["cloudError"], "");
  // The success message names both destinations and the file name taken from the same answer.
  EXPECT_EQ(run.body["message"], "Backup saved safely to Device & Remote Cloud (" + file_name + ").");

  TRecordedRequest sent = shop.OnlyRequest();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, kVault + "/upload");
  ExpectOnlyJsonHeaders(sent);
  Json body = ParseJsonOrDiscarded(sent.body);
  // Five identity members come before backup_base64, which is last; the large-upload test relies
  // on that order when it reads the tail of the body.
  EXPECT_EQ(Keys(body), (std::vector<std::string>{"email", "machine_id", "vault_proof", "filename",
                                                  "device_name", "app_version", "backup_base64"}));
  EXPECT_EQ(body["email"], kOwner);
  EXPECT_EQ(body["machine_id"], shop.Manager().MachineId());
  // The proof matches the trimmed password, so the spaces around it were removed before the proof
  // was made.
  EXPECT_EQ(body["vault_proof"], shop.Proof(kOwner, "pass1234"));
  EXPECT_EQ(body["filename"], file_name);
  EXPECT_EQ(body["device_name"], "FRONT-DESK");
  EXPECT_EQ(body["app_version"], "1.2.0");
  EXPECT_EQ(Base64Decode(body["backup_base64"].get<std::string>()),
            ReadFileBytes(run.body["localPath"].get<std::string>()));
  EXPECT_EQ(sent.body.find("pass1234"), std::string::npos);  // only the proof leaves

  // A successful upload records when the cloud copy was made and saves the normalised e-mail for
  // later runs.
  Json config = shop.BackupConfig();
  EXPECT_FALSE(JsonTextOr(config, "lastCloudBackupAt", "").empty());
  EXPECT_EQ(config["cloudEmail"], kOwner);
}

// The first run has no saved choice and no request flag, so nothing is uploaded.
TEST(CloudBackupTest, ASavedChoiceUploadsWithoutTheRequestFlagAndNoChoiceUploadsNothing) {
  TCloudShop shop;
  shop.vendor.Script("POST", kVault + "/upload", {200, R"({"ok":true})"});
  ASSERT_EQ(shop.Post(kRunNow, {{"passphrase", "pass1234"}}).body["cloudSaved"], false);
  EXPECT_TRUE(shop.vendor.Requests().empty());

  // Only the choice is saved here; the upload that follows still proves with pass1234, so the
  // first run's password was kept for later runs.
  ASSERT_EQ(shop.Post(kConfig, {{"remoteCloudEnabled", true}}).status, 200);
  TAnswer run = shop.Post(kRunNow, Json::object());
  EXPECT_EQ(run.body["cloudSaved"], true) << run.text;
  Json body = ParseJsonOrDiscarded(shop.OnlyRequest().body);
  // No e-mail saved: the machine id names the vault and the e-mail goes empty.
  EXPECT_EQ(body["email"], "");
  EXPECT_EQ(body["vault_proof"], shop.Proof(shop.Manager().MachineId(), "pass1234"));
}

// Each case scripts one vendor failure: the run still answers 200 with ok true and keeps its file
// on disk, and only the cloud members and the message change.
TEST(CloudBackupTest, AFailedUploadLeavesTheBackupStandingWithAWarning) {
  // error is the exact cloudError text. An ok-false refusal has its own error passed on trimmed;
  // other non-2xx replies, and 2xx replies that are not an object, name the status code, 403
  // included even though its body says ok true; the delayed reply is given up and reported as
  // unreachable.
  struct TCase {
    const char* what;
    TFakeReply reply;
    std::string error;
  } cases[] = {
      {"refused with ok false", {200, R"({"ok":false,"error":"  Vault is full. "})"},
       "Vault is full."},
      {"500 with text", {500, "Internal trouble", "text/plain"},
       "Remote Cloud upload did not complete (code 500)."},
      {"2xx that is not an object", {200, R"(["ok"])"},
       "Remote Cloud upload did not complete (code 200)."},
      {"ok true but a refusal status", {403, R"({"ok":true})"},
       "Remote Cloud upload did not complete (code 403)."},
      {"stalled vendor", TFakeReply(200, R"({"ok":true})", "application/json", 10000),
       kCloudUploadUnreachable},
  };
  // One shop serves every case and the script is replaced each round; lastCloudBackupAt staying
  // empty throughout shows that no failure records a cloud copy.
  TCloudShop shop;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    shop.vendor.Script("POST", kVault + "/upload", c.reply);
    TAnswer run = shop.Post(kRunNow, {{"passphrase", "pass1234"}, {"uploadToCloud", true}});
    ASSERT_EQ(run.status, 200) << run.text;
    std::string file_name = run.body["fileName"];
    EXPECT_EQ(run.body["ok"], true);
    EXPECT_EQ(run.body["status"], "warning");
    EXPECT_EQ(run.body["cloudSaved"], false);
    EXPECT_EQ(run.body["cloudError"], c.error);
    // The local file is named first and the cloud error is appended verbatim.
    EXPECT_EQ(run.body["message"], "Backup saved safely on this device (" + file_name +
                                       "). Remote Cloud note: " + c.error);
    EXPECT_TRUE(std::filesystem::exists(run.body["localPath"].get<std::string>()));
    EXPECT_EQ(JsonTextOr(shop.BackupConfig(), "lastCloudBackupAt", ""), "");
  }
}

// The vendor base is a closed port, so every vendor call fails to connect.
TEST(CloudBackupTest, AnUnreachableVendorChangesNothingAndSaysSo) {
  TCloudShop shop(ClosedPortBase());
  TAnswer run = shop.Post(kRunNow, {{"passphrase", "pass1234"}, {"uploadToCloud", true}});
  EXPECT_EQ(run.body["status"], "warning");
  EXPECT_EQ(run.body["cloudError"], kCloudUploadUnreachable);

  long long sales = shop.Sales();
  // Each cloud route answers 503 with its own text; the restore text differs from both the status
  // text and the delete text.
  struct TCase {
    const char* path;
    Json body;
    const char* error;
  } cases[] = {
      {kStatus, Json::object(),
       "Could not connect to Remote Cloud right now. Check your internet connection."},
      {kRestore, {{"backupId", "b1"}},
       "Could not download backup from Remote Cloud. Check your internet connection."},
      {kDelete, {{"backupId", "b1"}}, "Could not connect to Remote Cloud right now."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path);
    TAnswer answer = shop.Post(c.path, c.body);
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.body, (Json{{"ok", false}, {"error", c.error}}));
  }
  // The count is unchanged, so the failed restore left the store untouched.
  EXPECT_EQ(shop.Sales(), sales);
}

// The vendor's 403 reply, with markup inside its error, is scripted once; the server must pass
// both the status and the text through byte for byte.
TEST(CloudBackupTest, StatusSendsTheProofOnlyWithAPasswordAndPassesTheAnswerThrough) {
  TCloudShop shop;
  const std::string vendor_reply = R"({"ok":false,"error":"<b>Wrong vault proof</b>"})";
  shop.vendor.Script("POST", kVault + "/status", {403, vendor_reply});
  // members is the exact ordered key list sent. A three-character password sends no proof at all,
  // the same length the restore route refuses as too short.
  struct TCase {
    const char* what;
    Json request;
    std::vector<std::string> members;
  } cases[] = {
      {"nothing saved", Json::object(), {"email", "machine_id"}},
      {"password of three", {{"passphrase", "abc"}}, {"email", "machine_id"}},
      {"password and e-mail given",
       {{"passphrase", "pass1234"}, {"cloudEmail", " OWNER@shop.example"}},
       {"email", "machine_id", "vault_proof"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared each round so that OnlyRequest sees only this case's call.
    shop.vendor.ClearRequests();
    TAnswer answer = shop.Post(kStatus, c.request);
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.text, vendor_reply);
    TRecordedRequest sent = shop.OnlyRequest();
    EXPECT_EQ(sent.path, kVault + "/status");
    ExpectOnlyJsonHeaders(sent);
    EXPECT_EQ(Keys(ParseJsonOrDiscarded(sent.body)), c.members);
  }
  // The last case's request is still recorded; its padded, upper-case e-mail was normalised before
  // the proof was made.
  EXPECT_EQ(ParseJsonOrDiscarded(shop.OnlyRequest().body)["vault_proof"],
            shop.Proof(kOwner, "pass1234"));

  // The saved e-mail and password stand in for blank ones.
  ASSERT_EQ(shop.Post(kConfig, {{"passphrase", "saved-pass"}, {"cloudEmail", kOwner}}).status,
            200);
  // With a password and e-mail saved, blank ones in the request, whether spaces or empty, fall
  // back to the saved values.
  shop.vendor.Script("POST", kVault + "/status", {200, R"({"ok":true,"backups":[]})"});
  shop.vendor.ClearRequests();
  TAnswer answer = shop.Post(kStatus, {{"cloudEmail", "  "}, {"passphrase", ""}});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.text, R"({"ok":true,"backups":[]})");
  Json sent = ParseJsonOrDiscarded(shop.OnlyRequest().body);
  EXPECT_EQ(sent["email"], kOwner);
  EXPECT_EQ(sent["vault_proof"], shop.Proof(kOwner, "saved-pass"));
}

// Takes a backup returned as Base64 in the answer, then sells once so the store differs; restoring
// the cloud copy must bring sales back to zero.
TEST(CloudBackupTest, RestoreDownloadsTheCopyAndRestoresIt) {
  TCloudShop shop;
  TAnswer run = shop.Post(kRunNow, {{"passphrase", "pass1234"}, {"downloadBase64", true}});
  ASSERT_EQ(run.status, 200);
  std::string container = run.body["dataBase64"];
  shop.Sell("SV1");
  ASSERT_EQ(shop.Sales(), 1);

  const std::string download = kVault + "/download/2026 12/b1";
  shop.vendor.Script("POST", download, {200, Json{{"backup_base64", container}}.dump()});
  TAnswer restored = shop.Post(kRestore, {{"backupId", " 2026 12/b1 "},
                                          {"passphrase", "pass1234"},
                                          {"cloudEmail", kOwner}});
  EXPECT_EQ(restored.status, 200) << restored.text;
  EXPECT_EQ(restored.body["ok"], true);
  EXPECT_EQ(shop.Sales(), 0);

  TRecordedRequest sent = shop.OnlyRequest();
  EXPECT_EQ(sent.target, kVault + "/download/2026%2012%2Fb1");  // one encoded segment
  ExpectOnlyJsonHeaders(sent);
  // Compared as exact text, so both the member order and as_json true are fixed.
  EXPECT_EQ(sent.body, Json({{"email", kOwner},
                             {"machine_id", shop.Manager().MachineId()},
                             {"vault_proof", shop.Proof(kOwner, "pass1234")},
                             {"as_json", true}})
                           .dump());
}

// Every case must leave the one sale in place, and the vendor must record a request only when a
// reply is scripted.
TEST(CloudBackupTest, RestoreRefusalsChangeNothing) {
  TCloudShop shop;
  TAnswer run = shop.Post(kRunNow, {{"passphrase", "pass1234"}, {"downloadBase64", true}});
  std::string container = run.body["dataBase64"];
  shop.Sell("SV1");
  const std::string download = kVault + "/download/b1";
  // Cases are listed by where they are refused: input checks (422); a vendor refusal passed
  // through with its own status; unreadable or non-object replies (502); an empty or non-string
  // copy (404); and a copy that does not open with the given password (403).
  struct TCase {
    const char* what;
    Json request;
    std::optional<TFakeReply> vendor;
    int status;
    std::string answer;
  } cases[] = {
      {"no backup chosen", {{"backupId", "  "}, {"passphrase", "pass1234"}}, std::nullopt, 422,
       R"({"ok":false,"error":"Select a Remote Cloud backup to restore."})"},
      {"password too short", {{"backupId", "b1"}, {"passphrase", "abc"}}, std::nullopt, 422,
       R"({"ok":false,"error":"Enter your Backup Password (at least 4 characters) to unlock and restore this cloud backup."})"},
      {"vendor refusal passed through", {{"backupId", "b1"}, {"passphrase", "pass1234"}},
       TFakeReply(404, R"({"ok":false,"error":"No such backup."})"), 404,
       R"({"ok":false,"error":"No such backup."})"},
      {"not JSON", {{"backupId", "b1"}, {"passphrase", "pass1234"}},
       TFakeReply(200, "<html>maintenance</html>", "text/html"), 502,
       R"({"ok":false,"error":"Could not read Remote Cloud backup."})"},
      {"not an object", {{"backupId", "b1"}, {"passphrase", "pass1234"}},
       TFakeReply(200, R"(["x"])"), 502,
       R"({"ok":false,"error":"Could not read Remote Cloud backup."})"},
      {"empty copy", {{"backupId", "b1"}, {"passphrase", "pass1234"}},
       TFakeReply(200, R"({"backup_base64":"  "})"), 404,
       R"({"ok":false,"error":"Remote Cloud backup copy was empty."})"},
      {"copy of another type", {{"backupId", "b1"}, {"passphrase", "pass1234"}},
       TFakeReply(200, R"({"backup_base64":12})"), 404,
       R"({"ok":false,"error":"Remote Cloud backup copy was empty."})"},
      {"sealed with another password", {{"backupId", "b1"}, {"passphrase", "other-pass"}},
       TFakeReply(200, Json{{"backup_base64", container}}.dump()), 403,
       R"({"ok":false,"error":"Incorrect backup password or damaged backup file."})"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    shop.vendor.ClearRequests();
    if (c.vendor) shop.vendor.Script("POST", download, *c.vendor);
    TAnswer answer = shop.Post(kRestore, c.request);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.text, c.answer);
    EXPECT_EQ(shop.vendor.Requests().size(), c.vendor ? 1u : 0u);
    EXPECT_EQ(shop.Sales(), 1);
  }
}

// A blank id is refused before any vendor call; after that, an id holding '?' and '#' must go out
// as one encoded segment, so neither starts a query or a fragment.
TEST(CloudBackupTest, DeleteSendsTheEncodedIdAndPassesTheAnswerThrough) {
  TCloudShop shop;
  TAnswer missing = shop.Post(kDelete, {{"backupId", " "}});
  EXPECT_EQ(missing.status, 422);
  EXPECT_EQ(missing.text, R"({"ok":false,"error":"Missing backup ID."})");
  EXPECT_TRUE(shop.vendor.Requests().empty());

  // Scripted on the decoded path; the recorded target below shows the encoding.
  shop.vendor.Script("POST", kVault + "/delete/a?b#c", {410, R"({"ok":false,"error":"Gone."})"});
  TAnswer answer = shop.Post(kDelete, {{"backupId", "a?b#c"}, {"passphrase", "pass1234"}});
  EXPECT_EQ(answer.status, 410);
  EXPECT_EQ(answer.text, R"({"ok":false,"error":"Gone."})");
  TRecordedRequest sent = shop.OnlyRequest();
  EXPECT_EQ(sent.target, kVault + "/delete/a%3Fb%23c");
  ExpectOnlyJsonHeaders(sent);
  EXPECT_EQ(Keys(ParseJsonOrDiscarded(sent.body)),
            (std::vector<std::string>{"email", "machine_id", "vault_proof"}));
}

TEST(CloudBackupTest, ALargeContainerUploadsWholeWithinTheStallGuard) {
  TCloudShop shop;
  // The stand-in takes in ten megabytes before it answers, which under a sanitizer build can
  // outlast the fixture's short window; a window of a few seconds still runs the guard all along.
  shop.Manager().Outbound().SetTransferLimits({2000, 1024, 5000});
  // About 4 MB of store data: many pieces of the streamed body, past the size at which the
  // client would otherwise ask the vendor to confirm before sending.
  std::string bytes(4 * 1024 * 1024, '\0');
  // Bytes that vary with the index, so the file is not one repeated value; the checks compare
  // against the saved file, whatever the pattern gives.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  // Placed in the app folder's data directory so the backup takes it in; sizeBytes above four
  // megabytes at the end confirms it did.
  shop.Server().Folder().WriteFile("data/large_store.json", bytes);
  shop.vendor.Script("POST", kVault + "/upload", {200, R"({"ok":true})"});
  TAnswer run = shop.Post(kRunNow, {{"passphrase", "pass1234"}, {"uploadToCloud", true}});
  ASSERT_EQ(run.status, 200);
  EXPECT_EQ(run.body["cloudSaved"], true) << run.text;
  // The body's tail is the whole saved file, in Base64 (read without parsing the large text).
  std::string sent = shop.OnlyRequest().body;
  std::string file = ReadFileBytes(run.body["localPath"].get<std::string>()).value_or("");
  // backup_base64 is the body's last member, so everything after this marker is the Base64 text
  // plus the closing quote and brace.
  const std::string marker = ",\"backup_base64\":\"";
  size_t start = sent.find(marker);
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(sent.substr(start + marker.size()), Base64Encode(file) + "\"}");
  EXPECT_GT(run.body["sizeBytes"].get<long long>(), 4 * 1024 * 1024);
}

}  // namespace
}  // namespace tavora
