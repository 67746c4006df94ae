// The backup routes through the real server on a temporary application folder, with HOME and
// the secret key's folder inside it: configuration, status, download, backup runs, restores,
// secrets moving between two installations, and the schedule tick.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/salon_server.h"
#include "common/clock.h"
#include "common/json_read.h"
#include "crypto/backup_cipher.h"
#include "crypto/base64.h"
#include "crypto/sha256.h"
#include "store/salon_db.h"
#include "suite/backups/backup_drives.h"
#include "suite/backups/backup_files.h"
#include "suite/backups/routes.h"
#include "suite/feature_services.h"
#include "suite/tavora_manager.h"
#include "support/salon_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;
using testing::TScopedEnv;
using testing::TTempAppFolder;

const char* const kStatus = "/api/tavora/backup/status";
const char* const kConfig = "/api/tavora/backup/config";
const char* const kRunNow = "/api/tavora/backup/run-now";
const char* const kRestore = "/api/tavora/backup/restore";
// The prefix of this app's backup file names, and the last folder of each detected drive's backup
// path.
const char* const kSlug = "tavora-salon-spa";

// Status 0 with a default body means the server sent no response.
struct TAnswer {
  int status = 0;
  Json body;
};

// One installation: its folder, HOME and secret key, and a server that can be restarted.
class TInstallation {
 public:
  // folder_ is declared before the environment members, so its path is already valid in this
  // initializer list. HOME and XDG_CONFIG_HOME point inside the folder, while the display and
  // OneDrive variables are unset, so the real environment cannot add a desktop or a drive.
  TInstallation()
      : home_("HOME", folder_.Path() + "home"),
        config_home_("XDG_CONFIG_HOME", folder_.Path() + "config"),
        display_("DISPLAY", std::nullopt),
        wayland_("WAYLAND_DISPLAY", std::nullopt),
        onedrive_("OneDrive", std::nullopt),
        onedrive_work_("OneDriveCommercial", std::nullopt) {
    // The home folder must exist because the drive-detection test creates folders under it.
    fs::create_directories(folder_.Path() + "home");
    Start();
  }
  // Stop resets the server before the store, because the server was given *store_ by reference.
  ~TInstallation() { Stop(); }

  void Start() {
    // Each Start opens the database at the same path again, so a Stop followed by Start reads the
    // records back from disk.
    store_ = std::make_unique<TSalonSpaDB>(folder_.DatabasePath());
    // The first two desktop actions report success without doing anything, and the third is left
    // null.
    TDesktopActions desktop{[](const std::string&) { return true; },
                            [](const std::string&, const std::string&) { return true; },
                            nullptr};
    server_ = std::make_unique<TSalonServer>(*store_, folder_.Path(),
                                             static_cast<uint16_t>(testing::FreePort()), desktop);
    server_->Start();
    // An ASSERT inside a void member only leaves Start; a bound port of 0 means the server did not
    // bind.
    ASSERT_NE(server_->BoundPort().get(), 0);
  }
  void Stop() {
    server_.reset();
    store_.reset();
  }

  TAnswer Post(const std::string& path, const Json& body) {
    httplib::Client client("127.0.0.1", server_->Port());
    // run-now and restore get up to 30 seconds to answer before the client gives up.
    client.set_read_timeout(30, 0);
    auto res = client.Post(path.c_str(), body.dump(), "application/json");
    // When no response arrives, the result has status 0, which fails any status check in the
    // tests.
    if (!res) return {};
    return {res->status, ParseJsonOrDiscarded(res->body)};
  }
  TAnswer Get(const std::string& path_and_query) {
    httplib::Client client("127.0.0.1", server_->Port());
    auto res = client.Get(path_and_query.c_str());
    if (!res) return {};
    return {res->status, ParseJsonOrDiscarded(res->body)};
  }

  TTempAppFolder& Folder() { return folder_; }
  TTavoraManager& Manager() { return server_->Manager(); }
  std::string Path(const std::string& relative) { return folder_.Path() + relative; }
  std::string BackupsFolder() { return folder_.Path() + "backups"; }
  Json Store(const std::string& name) {
    // A missing file reads as an empty string.
    return ParseJsonOrDiscarded(ReadFileBytes(Path("data/" + name)).value_or(""));
  }
  // Titles come back in stored order; the tests read front() as the latest, so new notifications
  // are expected first.
  std::vector<std::string> NotificationTitles() {
    std::vector<std::string> titles;
    for (const Json& entry : Store("tavora_notifications.json"))
      titles.push_back(JsonTextOr(entry, "title", ""));
    return titles;
  }
  // The argument is pasted after FROM, so callers can also pass a table followed by a WHERE
  // clause. A result of -1 means the callback never ran.
  long long Count(const std::string& table) {
    long long count = -1;
    // The query goes through the running server's salon rather than through store_.
    server_->Salon().WithStore(
        [&](TSalonSpaDB& store) { count = store.QueryInt("SELECT COUNT(*) FROM " + table); });
    return count;
  }
  void Exec(const std::string& sql) {
    server_->Salon().WithStore([&](TSalonSpaDB& store) { store.Connection().exec(sql); });
  }
  // A cash sale of one new service; returns the receipt number.
  std::string Sell(const std::string& service_code) {
    std::string receipt;
    server_->Salon().WithStore([&](TSalonSpaDB& store) {
      int service = testing::AddService(store, service_code, "Cut " + service_code, "Hair", 500);
      TSaleRequest sale;
      sale.services = {{service, 1, "", 0}};
      sale.payment_method = "Cash";
      receipt = testing::MustSell(store, sale);
    });
    return receipt;
  }

 private:
  TTempAppFolder folder_;
  TScopedEnv home_, config_home_, display_, wayland_, onedrive_, onedrive_work_;
  std::unique_ptr<TSalonSpaDB> store_;
  std::unique_ptr<TSalonServer> server_;
};

// Keys are listed in the object's own order. The tests compare these lists with the member order
// that the routes write.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// The archive inside a container file.
Json OpenArchive(const std::string& container, const std::string& password) {
  // A failed open is reported, but its text is still parsed, so the test keeps going.
  TOpenedBackup opened = OpenBackup(container, password);
  EXPECT_TRUE(opened.ok) << opened.error;
  return ParseJsonOrDiscarded(opened.text);
}

// Returns the first entry with that name, or nullptr when there is none.
const Json* Entry(const Json& archive, const std::string& name) {
  for (const Json& entry : archive["files"])
    if (entry["name"] == name) return &entry;
  return nullptr;
}

class BackupRoutesTest : public ::testing::Test {
 protected:
  // Saves a password and runs one backup; returns the reply.
  Json BackUp(const std::string& password = "pass1234", Json extra = Json::object()) {
    extra["passphrase"] = password;
    TAnswer answer = shop_.Post(kRunNow, extra);
    EXPECT_EQ(answer.status, 200) << answer.body.dump();
    return answer.body;
  }

  // Each test gets a new installation with its own folder and server.
  TInstallation shop_;
};

// A backups folder inside the shop's folder is saved relative to it, so the shop's folder can
// move to another PC and keep its backups; a folder elsewhere is saved as given.
TEST_F(BackupRoutesTest, LocalFolderInsideTheShopIsSavedRelativeToIt) {
  const struct {
    std::string given;
    std::string stored;
  } cases[] = {{shop_.Path("backups/daily"), "backups/daily"},
               {"/mnt/usb/shop-backups", "/mnt/usb/shop-backups"},
               {shop_.Path("../elsewhere"), shop_.Path("../elsewhere")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    TAnswer answer = shop_.Post(kConfig, {{"localFolder", c.given}});
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(shop_.Store("tavora_backup_config.json")["localFolder"], c.stored);
    // The reply always gives the folder in absolute form; comparing after lexically_normal lets
    // only the spelling differ.
    EXPECT_EQ(fs::path(answer.body["config"]["localFolder"].get<std::string>()).lexically_normal(),
              fs::path(c.given).lexically_normal());
  }
}

TEST_F(BackupRoutesTest, ConfigAppliesEachRuleAndAnswersWithTheStatus) {
  struct TStep {
    const char* what;
    Json body;
    const char* member;
    Json stored;
  } steps[] = {
      {"interval in capitals", {{"interval", " 6HOURS "}}, "interval", "6hours"},
      {"unknown interval", {{"interval", "monthly"}}, "interval", "daily"},
      {"keep count too small", {{"keepCount", 1}}, "keepCount", 3},
      {"keep count too large", {{"keepCount", 1000}}, "keepCount", 365},
      {"keep count not a number", {{"keepCount", "ten"}}, "keepCount", 30},
      {"blank local folder", {{"localFolder", "  "}}, "localFolder", shop_.BackupsFolder()},
      {"drive folder trimmed", {{"networkFolder", " /mnt/share "}}, "networkFolder", "/mnt/share"},
      {"cloud e-mail",
       {{"cloudEmail", " Owner@Shop.EXAMPLE "}},
       "cloudEmail",
       "owner@shop.example"},
      {"password set", {{"passphrase", " pass1234 "}}, "passphraseConfigured", true},
      {"blank password keeps the saved one", {{"passphrase", ""}}, "passphraseConfigured", true},
      {"notifications off", {{"notificationsEnabled", false}}, "notificationsEnabled", false},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.what);
    TAnswer answer = shop_.Post(kConfig, step.body);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["config"][step.member], step.stored);
  }
  // notificationsEnabled is written to the integrations store, not to the backup config.
  EXPECT_EQ(shop_.Store("tavora_integrations.json")["notificationsEnabled"], false);

  TAnswer status = shop_.Get(kStatus);
  // The status reply has exactly these members in this order.
  EXPECT_EQ(Keys(status.body),
            (std::vector<std::string>{"ok", "config", "backups", "detectedDrives"}));
  EXPECT_EQ(Keys(status.body["config"]),
            (std::vector<std::string>{"enabled", "interval", "localFolder", "networkFolder",
                                      "remoteCloudEnabled", "cloudEmail", "lastCloudBackupAt",
                                      "passphraseConfigured", "passphraseMask", "keepCount",
                                      "lastBackupAt", "lastBackupStatus", "lastBackupMessage",
                                      "lastBackupFile", "nextBackupAt", "notificationsEnabled"}));
  EXPECT_EQ(status.body["config"]["passphraseMask"], "********");
  // The plain password appears nowhere in the status reply, only the eight-star mask.
  EXPECT_EQ(status.body.dump().find("pass1234"), std::string::npos);
}

TEST_F(BackupRoutesTest, EnablingSchedulesOneIntervalAheadAndNeedsAPassword) {
  // Turning on automatic backups with no password is refused with 422, and the config file is not
  // even created.
  TAnswer refused = shop_.Post(kConfig, {{"enabled", true}});
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.body["error"],
            "Set a backup password (at least 4 characters) before turning on automatic backups.");
  EXPECT_FALSE(fs::exists(shop_.Path("data/tavora_backup_config.json")));

  // With the clock pinned, the next run is the pinned time plus 21600 seconds (6 × 3600), shown as
  // 16:00 on the same day.
  TPinnedClock clock("2026-06-01 10:00:00");
  long long now = std::chrono::duration_cast<std::chrono::seconds>(
                      LocalTimeOf("2026-06-01 10:00:00").time_since_epoch())
                      .count();
  TAnswer on =
      shop_.Post(kConfig, {{"enabled", true}, {"passphrase", "pass1234"}, {"interval", "6HOURS"}});
  ASSERT_EQ(on.status, 200);
  EXPECT_EQ(shop_.Store("tavora_backup_config.json")["nextBackupEpoch"], now + 21600);
  EXPECT_EQ(on.body["config"]["nextBackupAt"], "2026-06-01 16:00:00");
  // Turning backups off sets the next epoch to 0 and the shown time to an empty string.
  TAnswer off = shop_.Post(kConfig, {{"enabled", false}});
  EXPECT_EQ(shop_.Store("tavora_backup_config.json")["nextBackupEpoch"], 0);
  EXPECT_EQ(off.body["config"]["nextBackupAt"], "");
}

TEST_F(BackupRoutesTest, PasswordIsSealedAtRestAndAPlainOneIsStillRead) {
  shop_.Post(kConfig, {{"passphrase", "pass1234"}});
  std::string saved = JsonTextOr(shop_.Store("tavora_backup_config.json"), "passphrase", "");
  // The saved password is sealed and starts with "enc:v1:".
  EXPECT_TRUE(saved.starts_with("enc:v1:")) << saved;
  // Overwriting the file with a plain password shows that an unsealed value is still accepted.
  shop_.Folder().WriteFile("data/tavora_backup_config.json", R"({"passphrase":"plain99"})");
  EXPECT_EQ(shop_.Get(kStatus).body["config"]["passphraseConfigured"], true);
  // The run with an empty password uses the plain saved one, and the later check shows that the
  // run writes it back sealed.
  EXPECT_EQ(BackUp("")["ok"], true);  // the plain password backs up
  EXPECT_TRUE(JsonTextOr(shop_.Store("tavora_backup_config.json"), "passphrase", "")
                  .starts_with("enc:v1:"));
}

TEST_F(BackupRoutesTest, StatusListsBothFoldersNewestFirstAndTheSameFolderOnce) {
  // Only .tvrbkp files are listed, so notes.txt is left out, while another app's backup is listed
  // with matchesApp false.
  for (const char* name :
       {"tavora-salon-spa_20260101_000000.tvrbkp", "tavora-salon-spa_20260102_000000.tvrbkp",
        "other-app_20260103_000000.tvrbkp", "notes.txt"})
    shop_.Folder().WriteFile(std::string("backups/") + name, "x");
  shop_.Folder().WriteFile("drive/tavora-salon-spa_20250101_000000.tvrbkp", "xy");
  shop_.Post(kConfig, {{"networkFolder", shop_.Path("drive")}});
  Json backups = shop_.Get(kStatus).body["backups"];
  // Three local backups plus the 2-byte drive file make four. The expected order is this app's
  // files with the newest name first, then the other app's file, then the drive's file.
  ASSERT_EQ(backups.size(), 4u);
  EXPECT_EQ(backups[0]["fileName"], "tavora-salon-spa_20260102_000000.tvrbkp");
  EXPECT_EQ(backups[1]["fileName"], "tavora-salon-spa_20260101_000000.tvrbkp");
  EXPECT_EQ(backups[2]["fileName"], "other-app_20260103_000000.tvrbkp");
  EXPECT_EQ(backups[2]["matchesApp"], false);
  EXPECT_EQ(backups[3]["location"], "Your Drive / Shared Folder");
  EXPECT_EQ(backups[3]["sizeBytes"], 2);
  EXPECT_EQ(Keys(backups[0]), (std::vector<std::string>{"fileName", "fullPath", "location",
                                                        "matchesApp", "modifiedAt", "sizeBytes"}));
  EXPECT_EQ(backups[0]["fullPath"],
            shop_.BackupsFolder() + "/tavora-salon-spa_20260102_000000.tvrbkp");

  // Once normalised, the backups folder with "/./" appended is the local folder itself. It is
  // listed once, and the former drive folder is no longer configured, so three entries remain.
  shop_.Post(kConfig, {{"networkFolder", shop_.BackupsFolder() + "/./"}});
  EXPECT_EQ(shop_.Get(kStatus).body["backups"].size(), 3u);
}

TEST_F(BackupRoutesTest, DetectedDrivesFollowTheCandidateOrderEachFolderOnce) {
  std::string home = shop_.Path("home");
  // "Unrelated" is not a drive folder, so it must not be listed.
  for (const char* folder : {"Dropbox", "OneDrive", "My Drive", "pCloudDrive", "Unrelated"})
    fs::create_directories(home + "/" + folder);
  // This override sets OneDrive only for this test. The variable's trailing slash and the home
  // folder of the same name must still give one entry, whose root has no trailing slash.
  TScopedEnv onedrive("OneDrive", home + "/OneDrive/");
  Json drives = shop_.Get(kStatus).body["detectedDrives"];
  ASSERT_EQ(drives.size(), 4u);
  // The detected path is the root plus "Tavora Backups" plus the app slug.
  EXPECT_EQ(drives[0], (Json{{"name", "Google Drive"},
                             {"path", home + "/My Drive/Tavora Backups/" + kSlug},
                             {"root", home + "/My Drive"}}));
  EXPECT_EQ(drives[1]["name"], "OneDrive");
  EXPECT_EQ(drives[1]["root"], home + "/OneDrive");
  EXPECT_EQ(drives[2]["name"], "Dropbox");
  EXPECT_EQ(drives[3]["name"], "pCloud Drive");
  // Detection only reports paths and creates no folders.
  EXPECT_FALSE(fs::exists(home + "/Dropbox/Tavora Backups"));
}

TEST_F(BackupRoutesTest, DownloadHandsOutSavedFilesAndRefusesOtherNames) {
  shop_.Folder().WriteFile("backups/tavora-salon-spa_20260101_000000.tvrbkp", "local copy");
  shop_.Folder().WriteFile("drive/tavora-salon-spa_20260101_000000.tvrbkp", "drive copy");
  shop_.Folder().WriteFile("drive/only-on-drive.tvrbkp", "drive only");
  shop_.Post(kConfig, {{"networkFolder", shop_.Path("drive")}});
  struct TCase {
    std::string query;
    int status;
    std::string data_or_error;
  } cases[] = {
      {"file=tavora-salon-spa_20260101_000000.tvrbkp", 200, "local copy"},
      {"file=tavora-salon-spa_20260101_000000.tvrbkp&source=network", 200, "drive copy"},
      {"file=only-on-drive.tvrbkp", 200, "drive only"},
      {"file=x/../tavora-salon-spa_20260101_000000.tvrbkp", 422, "Invalid backup filename."},
      {"file=salon_spa.sqlite3", 422, "Invalid backup filename."},
      {"file=", 422, "Invalid backup filename."},
      {"file=missing.tvrbkp", 404, "Backup archive file not found on disk."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.query);
    TAnswer answer = shop_.Get(std::string("/api/tavora/backup/download?") + c.query);
    EXPECT_EQ(answer.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(Base64Decode(JsonTextOr(answer.body, "dataBase64", "")), c.data_or_error);
      EXPECT_EQ(answer.body["sizeBytes"], c.data_or_error.size());
    } else {
      EXPECT_EQ(answer.body["error"], c.data_or_error);
    }
  }
}

TEST_F(BackupRoutesTest, AShortPasswordWritesNothing) {
  // "abc" is one character short of the four required.
  TAnswer answer = shop_.Post(kRunNow, {{"passphrase", "abc"}});
  EXPECT_EQ(answer.status, 422);
  EXPECT_EQ(answer.body["error"], "Enter a backup password of at least 4 characters.");
  // The backups folder already exists before any run (fs::is_empty would throw otherwise), and it
  // stays empty.
  EXPECT_TRUE(fs::is_empty(shop_.BackupsFolder()));
  EXPECT_FALSE(fs::exists(shop_.Path("data/tavora_backup_config.json")));
}

TEST_F(BackupRoutesTest, ABackupPacksTheDataFolderAndRecordsTheRun) {
  shop_.Sell("SRV-A");
  shop_.Folder().WriteFile("data/extra_store.json", R"({"a":1})");
  shop_.Folder().WriteFile("data/notes.txt", "not packed");
  shop_.Folder().WriteFile("data/tavora_notifications.json", "[]");
  Json reply = BackUp("pass1234", {{"downloadBase64", true}});

  // The member order of the run-now reply; dataBase64 is present only because downloadBase64 was
  // asked for.
  EXPECT_EQ(Keys(reply),
            (std::vector<std::string>{"ok", "fileName", "localPath", "networkPath", "networkSaved",
                                      "cloudSaved", "cloudError", "packedFiles", "sizeBytes",
                                      "status", "message", "dataBase64"}));
  std::string name = reply["fileName"];
  EXPECT_TRUE(name.starts_with(std::string(kSlug) + "_") && name.ends_with(".tvrbkp")) << name;
  // 23 counts "_", the 8-digit date, "_", the 6-digit time and ".tvrbkp": 1 + 8 + 1 + 6 + 7.
  EXPECT_EQ(name.size(), std::string(kSlug).size() + 23);
  EXPECT_EQ(reply["localPath"], shop_.BackupsFolder() + "/" + name);
  EXPECT_EQ(reply["status"], "ok");
  EXPECT_EQ(reply["message"], "Backup saved safely on this device (" + name + ").");
  std::string container = *ReadFileBytes(reply["localPath"]);
  EXPECT_EQ(reply["sizeBytes"], container.size());
  EXPECT_EQ(Base64Decode(JsonTextOr(reply, "dataBase64", "")), container);
  // The first entry in the backups folder is the new file, since nothing else was written there.
  EXPECT_EQ(fs::directory_iterator(shop_.BackupsFolder())->path().filename(), name);
  // A backup run leaves the updates folder empty.
  EXPECT_TRUE(fs::is_empty(shop_.Path("updates")));

  Json archive = OpenArchive(container, "pass1234");
  EXPECT_EQ(Keys(archive), (std::vector<std::string>{"magic", "appSlug", "appName", "version",
                                                     "createdAt", "machineId", "files"}));
  EXPECT_EQ(archive["magic"], "TAVORA_BACKUP_ARCHIVE_V1");
  EXPECT_EQ(archive["appSlug"], kSlug);
  EXPECT_EQ(archive["version"], "1.2.0");
  EXPECT_EQ(reply["packedFiles"], archive["files"].size());
  std::vector<std::string> names;
  for (const Json& entry : archive["files"]) names.push_back(entry["name"]);
  std::sort(names.begin(), names.end());
  // Only the database and the JSON store are packed, not notes.txt and not the notifications
  // store, even though the notifications store holds JSON.
  EXPECT_EQ(names, (std::vector<std::string>{"extra_store.json", "salon_spa.sqlite3"}));
  const Json& database = *Entry(archive, "salon_spa.sqlite3");
  EXPECT_EQ(Keys(database),
            (std::vector<std::string>{"name", "kind", "size", "sha256", "dataBase64"}));
  // The database entry decodes to an image whose size and SHA-256 match the entry's own fields.
  std::string image = *Base64Decode(database["dataBase64"].get<std::string>());
  EXPECT_EQ(database["kind"], "sqlite");
  EXPECT_EQ(database["size"], image.size());
  EXPECT_EQ(database["sha256"], Sha256Hex(image));
  EXPECT_EQ((*Entry(archive, "extra_store.json"))["kind"], "json");

  Json config = shop_.Store("tavora_backup_config.json");
  EXPECT_EQ(config["lastBackupStatus"], "ok");
  EXPECT_EQ(config["lastBackupFile"], reply["localPath"]);
  EXPECT_EQ(shop_.NotificationTitles().front(), "Tavora Salon: Barber & Spa Backup Saved");
  // The password of the request is kept for later runs.
  EXPECT_EQ(BackUp("")["ok"], true);
  // With downloadBase64 false the reply has no dataBase64 member.
  EXPECT_FALSE(BackUp("", {{"downloadBase64", false}}).contains("dataBase64"));
}

TEST_F(BackupRoutesTest, OldBackupsBeyondTheKeepCountArePrunedInBothFolders) {
  for (const char* folder : {"backups", "drive"}) {
    // Each folder gets four old backups of this app and one backup of another app.
    for (int day = 1; day <= 4; ++day)
      shop_.Folder().WriteFile(
          std::string(folder) + "/" + kSlug + "_2020010" + std::to_string(day) + "_000000.tvrbkp",
          "old");
    shop_.Folder().WriteFile(std::string(folder) + "/other_20200101_000000.tvrbkp", "other");
  }
  // With keepCount 3 and a new run, each folder has 5 backups of this app, so the two oldest (days
  // 01 and 02) are removed and the other app's file is left alone.
  shop_.Post(kConfig, {{"keepCount", 3}, {"networkFolder", shop_.Path("drive")}});
  Json reply = BackUp();
  EXPECT_EQ(reply["message"], "Backup saved safely to Device & Your Drive folder (" +
                                  reply["fileName"].get<std::string>() + ").");
  EXPECT_EQ(reply["networkPath"], shop_.Path("drive/") + reply["fileName"].get<std::string>());
  for (const char* folder : {"backups", "drive"}) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(shop_.Path(folder)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "other_20200101_000000.tvrbkp", std::string(kSlug) + "_20200103_000000.tvrbkp",
                  std::string(kSlug) + "_20200104_000000.tvrbkp", reply["fileName"]}));
  }
}

TEST_F(BackupRoutesTest, AnUnreachableDriveWarnsAndAnUnwritableLocalFolderFails) {
  // A plain file called blocker means no folder can be created beneath it.
  shop_.Folder().WriteFile("blocker", "a file where a folder should be");
  // The drive folder arrives in the run-now body itself and, as checked below, is saved to the
  // config even though the drive was unreachable.
  Json warned = BackUp("pass1234", {{"networkFolder", shop_.Path("blocker/drive")}});
  std::string name = warned["fileName"];
  // A failed drive write still counts as a success with status warning, because the local copy was
  // saved.
  EXPECT_EQ(warned["ok"], true);
  EXPECT_EQ(warned["status"], "warning");
  EXPECT_EQ(warned["networkSaved"], false);
  EXPECT_EQ(warned["networkPath"], "");
  EXPECT_EQ(warned["message"], "Saved on this device (" + name +
                                   "), but your Drive / shared folder was unreachable: "
                                   "Could not create directory: " +
                                   shop_.Path("blocker/drive"));
  EXPECT_TRUE(fs::exists(warned["localPath"].get<std::string>()));
  EXPECT_EQ(shop_.Store("tavora_backup_config.json")["networkFolder"], shop_.Path("blocker/drive"));

  // Failing to write the local folder fails the whole run with 500, and the error is recorded in
  // the config.
  TAnswer failed = shop_.Post(kRunNow, {{"localFolder", shop_.Path("blocker/local")}});
  EXPECT_EQ(failed.status, 500);
  std::string error = "Could not create directory: " + shop_.Path("blocker/local");
  EXPECT_EQ(failed.body, (Json{{"ok", false},
                               {"error", "Could not save backup to " + shop_.Path("blocker/local") +
                                             " (" + error + ")."}}));
  Json config = shop_.Store("tavora_backup_config.json");
  EXPECT_EQ(config["lastBackupStatus"], "error");
  EXPECT_EQ(config["lastBackupMessage"], "Local folder write failed: " + error);
  // A failed run records no folder: the shop's own, kept relative to its folder.
  EXPECT_EQ(config["localFolder"], "backups");
  EXPECT_EQ(shop_.NotificationTitles().front(), "Tavora Salon: Barber & Spa Backup Failed");
}

TEST_F(BackupRoutesTest, RestoreRefusesBadInputAndChangesNothing) {
  shop_.Sell("SRV-A");
  Json reply = BackUp("pass1234", {{"downloadBase64", true}});
  std::string file = reply["localPath"];
  std::string upload = reply["dataBase64"];
  shop_.Sell("SRV-B");
  shop_.Folder().WriteFile("data/extra_store.json", R"({"now":true})");

  auto sealed = [](const std::string& archive) {
    // Seals any archive text with the right password, so the checks inside the archive can be
    // reached.
    return Base64Encode(SealBackup(archive, "pass1234"));
  };
  std::string container = *Base64Decode(upload);
  Json archive = OpenArchive(container, "pass1234");
  Json bad_digest = archive, bad_data = archive, bad_image = archive, foreign = archive;
  // A reference into bad_digest's own files, so only that copy gets the zeroed digest.
  Json& database = (*std::find_if(bad_digest["files"].begin(), bad_digest["files"].end(),
                                  [](const Json& e) { return e["name"] == "salon_spa.sqlite3"; }));
  database["sha256"] = std::string(64, '0');
  bad_data["files"][0]["dataBase64"] = "QUJDR";  // five characters: no Base64
  // The entry is renamed so that the error message names the database.
  bad_data["files"][0]["name"] = "salon_spa.sqlite3";
  // The database entry here is 99 bytes that are not a database and carries no sha256, so only the
  // database check can refuse it.
  bad_image["files"] = Json::array(
      {Json{{"name", "extra_store.json"}, {"kind", "json"}, {"dataBase64", Base64Encode("{}")}},
       Json{{"name", "salon_spa.sqlite3"},
            {"kind", "sqlite"},
            {"dataBase64", Base64Encode(std::string(99, 'S'))}}});
  // The error shows the slug lowercased ('other-app'), so it is compared without regard to case.
  foreign["appSlug"] = "Other-App";
  // Cut halfway through the data, on a whole Base64 quantum: the text still decodes, and only the
  // MAC can tell (a cut anywhere else may also leave text that is not Base64 at all).
  const size_t data_start = container.rfind('|') + 1;
  std::string truncated =
      container.substr(0, data_start + (container.size() - data_start) / 2 / 4 * 4);
  std::string altered = container;
  // The tenth character from the end is switched between 'A' and 'B', which are still valid Base64
  // characters.
  altered[container.size() - 10] = altered[container.size() - 10] == 'A' ? 'B' : 'A';

  struct TCase {
    const char* what;
    Json body;
    int status;
    std::string error;
  } cases[] = {
      {"no password anywhere",
       {{"dataBase64", upload}},
       422,
       "Enter your backup password to unlock and restore this backup."},
      {"undecodable upload",
       {{"passphrase", "pass1234"}, {"dataBase64", "QUJDR"}},
       422,
       "Uploaded backup file could not be decoded."},
      {"neither upload nor path",
       {{"passphrase", "pass1234"}},
       422,
       "Select a saved backup from the list or choose a backup file to restore."},
      {"unreadable path",
       {{"passphrase", "pass1234"}, {"filePath", file + ".gone"}},
       404,
       "Selected backup archive file could not be read from folder."},
      {"wrong password",
       {{"passphrase", "wrong-pass"}, {"filePath", file}},
       403,
       "Incorrect backup password or damaged backup file."},
      {"truncated file",
       {{"passphrase", "pass1234"}, {"dataBase64", Base64Encode(truncated)}},
       403,
       "Incorrect backup password or damaged backup file."},
      {"altered file",
       {{"passphrase", "pass1234"}, {"dataBase64", Base64Encode(altered)}},
       403,
       "Incorrect backup password or damaged backup file."},
      {"not a container",
       {{"passphrase", "pass1234"}, {"dataBase64", Base64Encode("PK\x03\x04")}},
       403,
       "This file is not a valid Tavora backup copy."},
      {"not JSON inside",
       {{"passphrase", "pass1234"}, {"dataBase64", sealed("[1,2]")}},
       422,
       "This file is not a valid Tavora backup copy."},
      {"no magic",
       {{"passphrase", "pass1234"}, {"dataBase64", sealed(R"({"files":[]})")}},
       422,
       "Unsupported backup archive version."},
      {"foreign archive",
       {{"passphrase", "pass1234"}, {"dataBase64", sealed(foreign.dump())}},
       422,
       "This backup belongs to 'other-app' and cannot be restored into 'tavora-salon-spa'."},
      {"files not an array",
       {{"passphrase", "pass1234"},
        {"dataBase64", sealed(R"({"magic":"TAVORA_BACKUP_ARCHIVE_V1","files":{}})")}},
       422,
       "Backup archive contains no restorable files."},
      {"undecodable entry",
       {{"passphrase", "pass1234"}, {"dataBase64", sealed(bad_data.dump())}},
       422,
       "This backup file appears damaged (salon_spa.sqlite3)."},
      {"bad digest",
       {{"passphrase", "pass1234"}, {"dataBase64", sealed(bad_digest.dump())}},
       422,
       "Backup file appears damaged or incomplete (salon_spa.sqlite3)."},
      {"bad image",
       {{"passphrase", "pass1234"}, {"dataBase64", sealed(bad_image.dump())}},
       500,
       "Could not restore your records (salon_spa.sqlite3): Backup copy appears incomplete."},
  };
  // The store's contents are read after the later write, so every refusal must leave this newer
  // version in place.
  std::string store_before = *ReadFileBytes(shop_.Path("data/extra_store.json"));
  shop_.Folder().WriteFile("data/tavora_backup_config.json", "{}");  // no saved password
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TAnswer answer = shop_.Post(kRestore, c.body);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body, (Json{{"ok", false}, {"error", c.error}}));
    // Two sales: SRV-A from before the backup and SRV-B from after it. No refusal may undo SRV-B.
    EXPECT_EQ(shop_.Count("sales"), 2);
    EXPECT_EQ(ReadFileBytes(shop_.Path("data/extra_store.json")), store_before);
    // No refusal gets as far as making the pre-restore copy of the database.
    EXPECT_FALSE(fs::exists(shop_.Path("data/salon_spa.sqlite3.pre_restore.bak")));
  }
}

TEST_F(BackupRoutesTest, RestoreBringsRecordsBackAndASaleAfterItIsKeptAcrossARestart) {
  shop_.Sell("SRV-A");
  shop_.Folder().WriteFile("data/extra_store.json", R"({"state":"backed up"})");
  shop_.Post(kConfig, {{"keepCount", 10}});
  Json reply = BackUp();
  shop_.Sell("SRV-B");
  shop_.Folder().WriteFile("data/extra_store.json", R"({"state":"later"})");
  // Both the keep count and the saved password change after the backup.
  shop_.Post(kConfig, {{"keepCount", 20}, {"passphrase", "newpass1"}});
  ASSERT_EQ(shop_.Count("sales"), 2);

  TAnswer restored =
      shop_.Post(kRestore, {{"passphrase", "pass1234"}, {"filePath", reply["localPath"]}});
  ASSERT_EQ(restored.status, 200) << restored.body.dump();
  EXPECT_EQ(Keys(restored.body), (std::vector<std::string>{"ok", "restoredFiles", "backupCreatedAt",
                                                           "backupVersion", "message"}));
  EXPECT_EQ(restored.body["restoredFiles"], 2);
  EXPECT_EQ(restored.body["backupVersion"], "1.2.0");
  EXPECT_EQ(
      restored.body["message"],
      "Backup (" + restored.body["backupCreatedAt"].get<std::string>() + ") restored safely!");
  // One sale and the earlier store contents come back, while this PC's backup config keeps
  // keepCount 20.
  EXPECT_EQ(shop_.Count("sales"), 1);
  EXPECT_EQ(shop_.Store("extra_store.json")["state"], "backed up");
  EXPECT_EQ(shop_.Store("tavora_backup_config.json")["keepCount"], 20);  // this PC's settings stay
  // The database from before the restore is kept beside it as a .pre_restore.bak file.
  EXPECT_TRUE(fs::exists(shop_.Path("data/salon_spa.sqlite3.pre_restore.bak")));
  EXPECT_TRUE(fs::is_empty(shop_.Path("updates")));
  EXPECT_EQ(shop_.NotificationTitles().front(), "Tavora Salon: Barber & Spa Backup Restored");

  std::string receipt = shop_.Sell("SRV-C");
  EXPECT_EQ(shop_.Count("sales"), 2);
  // A restart reopens the database from disk, which shows that the sale made after the restore was
  // written to the restored file.
  shop_.Stop();
  shop_.Start();
  EXPECT_EQ(shop_.Count("sales"), 2);
  EXPECT_EQ(shop_.Count("sales WHERE receipt_no = '" + receipt + "'"), 1);
}

TEST_F(BackupRoutesTest, AContainerInAnotherWritersLayoutRestoresFromItsFile) {
  shop_.Sell("SRV-A");
  shop_.Folder().WriteFile("data/extra_store.json", R"({"state":"backed up"})");
  Json reply = BackUp();
  shop_.Sell("SRV-B");
  shop_.Folder().WriteFile("data/extra_store.json", R"({"state":"later"})");
  // Members sorted (each entry's data before its name and kind), indented, "/" escaped.
  std::string text = OpenArchive(*ReadFileBytes(reply["localPath"]), "pass1234").dump(2);
  std::string escaped;
  // "\/" is a valid JSON escape for "/", so the reader must accept it.
  for (char c : text) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
  std::string path = shop_.Path("elsewhere.tvrbkp");
  // An empty result from WriteFileAtomic means success. The CRLF around the container checks that
  // surrounding line breaks are ignored.
  ASSERT_EQ(WriteFileAtomic(path, "\r\n" + SealBackup(escaped, "pass1234") + "\r\n"), "");

  TAnswer restored = shop_.Post(kRestore, {{"passphrase", "pass1234"}, {"filePath", path}});
  ASSERT_EQ(restored.status, 200) << restored.body.dump();
  EXPECT_EQ(restored.body["restoredFiles"], 2);
  EXPECT_EQ(shop_.Count("sales"), 1);
  EXPECT_EQ(shop_.Store("extra_store.json")["state"], "backed up");
  EXPECT_TRUE(fs::is_empty(shop_.Path("updates")));
}

// A backup sealed with the right password whose database has one smashed page: restored, every
// later read of the records would fail. It is refused before anything is written.
TEST_F(BackupRoutesTest, ABackupWhoseDatabaseIsDamagedRestoresNothing) {
  shop_.Sell("SRV-A");
  shop_.Folder().WriteFile("data/extra_store.json", R"({"state":"backed up"})");
  Json reply = BackUp("pass1234", {{"downloadBase64", true}});
  shop_.Sell("SRV-B");
  shop_.Folder().WriteFile("data/extra_store.json", R"({"state":"later"})");

  Json archive = OpenArchive(*Base64Decode(reply["dataBase64"].get<std::string>()), "pass1234");
  for (Json& entry : archive["files"]) {
    if (entry["name"] != "salon_spa.sqlite3") continue;
    std::string image = *Base64Decode(entry["dataBase64"].get<std::string>());
    // The test assumes 4096-byte pages and at least three of them, so page 2 lies inside the
    // image.
    ASSERT_GE(image.size(), 3 * 4096u);
    std::fill(image.begin() + 4096, image.begin() + 2 * 4096, '\xA5');  // page 2 smashed
    entry["dataBase64"] = Base64Encode(image);
    entry["sha256"] = Sha256Hex(image);  // sealed as it was: only the pages can tell
  }
  const std::string upload = Base64Encode(SealBackup(archive.dump(), "pass1234"));

  TAnswer refused = shop_.Post(kRestore, {{"passphrase", "pass1234"}, {"dataBase64", upload}});
  // The damaged image is refused with 422. The sales count, the store and a working /api/state
  // show that nothing changed.
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.body, Json({{"ok", false},
                                {"error", "The backup's database is damaged; nothing was restored."}}));
  EXPECT_EQ(shop_.Count("sales"), 2);
  EXPECT_EQ(shop_.Store("extra_store.json")["state"], "later");
  EXPECT_EQ(shop_.Get("/api/state").status, 200);
  EXPECT_TRUE(fs::is_empty(shop_.Path("updates")));
}

TEST_F(BackupRoutesTest, AnImageTheTableCopyCannotTakeReplacesTheLiveFile) {
  shop_.Sell("SRV-A");
  Json reply = BackUp();
  shop_.Sell("SRV-B");
  // The live file gains a column the image lacks: the table copy fails and the file is
  // replaced while the store is closed, then the store opens the restored file.
  shop_.Exec("ALTER TABLE stylists ADD COLUMN extra TEXT");
  TAnswer restored =
      shop_.Post(kRestore, {{"passphrase", "pass1234"}, {"filePath", reply["localPath"]}});
  ASSERT_EQ(restored.status, 200) << restored.body.dump();
  EXPECT_EQ(shop_.Count("sales"), 1);
  EXPECT_EQ(shop_.Count("pragma_table_info('stylists') WHERE name = 'extra'"), 0);
  EXPECT_FALSE(fs::exists(shop_.Path("data/salon_spa.sqlite3.replaced")));
  EXPECT_EQ(shop_.Get("/api/state").status, 200);
  // One restored sale plus SRV-C must both survive the restart.
  shop_.Sell("SRV-C");
  shop_.Stop();
  shop_.Start();
  EXPECT_EQ(shop_.Count("sales"), 2);
}

TEST_F(BackupRoutesTest, SecretsTravelOpenedInsideTheBackupAndAreSealedAgainOnTheOtherPc) {
  // The secret key is posted in plain text and stored sealed with this installation's key.
  ASSERT_EQ(shop_.Post("/api/tavora/integrations", {{"paystackSecretKey", "sk_live_123"}}).status,
            200);
  std::string sealed_here = shop_.Store("tavora_integrations.json")["paystackSecretKey"];
  ASSERT_TRUE(sealed_here.starts_with("enc:v1:"));
  std::string container = *Base64Decode(
      BackUp("pass1234", {{"downloadBase64", true}})["dataBase64"].get<std::string>());
  Json packed = *Entry(OpenArchive(container, "pass1234"), "tavora_integrations.json");
  Json packed_store = ParseJsonOrDiscarded(*Base64Decode(packed["dataBase64"].get<std::string>()));
  // Inside the archive the secret is stored opened, so another PC can read it.
  EXPECT_EQ(packed_store["paystackSecretKey"], "sk_live_123");

  // A second installation in the same test: its own folder, HOME and secret key.
  TInstallation other;  // another PC: its own folder and its own secret key
  TAnswer restored =
      other.Post(kRestore, {{"passphrase", "pass1234"}, {"dataBase64", Base64Encode(container)}});
  ASSERT_EQ(restored.status, 200) << restored.body.dump();
  std::string sealed_there = other.Store("tavora_integrations.json")["paystackSecretKey"];
  EXPECT_TRUE(sealed_there.starts_with("enc:v1:"));
  // The other PC seals the secret again with its own key, so the stored text differs while
  // LoadJsonStore still opens it to the same value.
  EXPECT_NE(sealed_there, sealed_here);
  EXPECT_EQ(other.Manager().LoadJsonStore(TStore::Integrations)["paystackSecretKey"],
            "sk_live_123");
}

TEST_F(BackupRoutesTest, TheTickRunsADueBackupOnceAndMovesTheNextRunFirst) {
  const TBackupServices backups = BackupServicesOf(shop_.Manager());
  // With no config, a tick writes nothing.
  BackupTick(backups);  // nothing configured: nothing runs
  EXPECT_TRUE(fs::is_empty(shop_.BackupsFolder()));

  shop_.Post(kConfig, {{"enabled", true}, {"passphrase", "pass1234"}, {"interval", "hourly"}});
  // Enabling sets the next run one interval ahead, so a tick right after is not due.
  BackupTick(backups);  // next run one interval ahead: not due yet
  EXPECT_TRUE(fs::is_empty(shop_.BackupsFolder()));

  Json config = shop_.Store("tavora_backup_config.json");
  // Setting the next epoch to 0 in the file makes the run due at once.
  config["nextBackupEpoch"] = 0;
  shop_.Folder().WriteFile("data/tavora_backup_config.json", config.dump());
  long long before = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  BackupTick(backups);
  EXPECT_EQ(std::distance(fs::directory_iterator(shop_.BackupsFolder()), fs::directory_iterator()),
            1);
  config = shop_.Store("tavora_backup_config.json");
  EXPECT_EQ(config["lastBackupStatus"], "ok");
  // The time is read before the tick, so after a run the next epoch must be at least an hour past
  // it.
  EXPECT_GE(config["nextBackupEpoch"].get<long long>(), before + 3600);
  EXPECT_EQ(shop_.NotificationTitles().front(),
            "Tavora Salon: Barber & Spa Scheduled Backup Saved");
  // After the run the next one is an hour ahead, so this tick writes no second file.
  BackupTick(backups);  // the next run is an hour away
  EXPECT_EQ(std::distance(fs::directory_iterator(shop_.BackupsFolder()), fs::directory_iterator()),
            1);
}

TEST_F(BackupRoutesTest, ThePickerAnswersCancelledWithoutADesktop) {
  // The installation has no DISPLAY, so the picker answers cancelled.
  EXPECT_EQ(shop_.Post("/api/tavora/backup/pick-folder", {{"initialPath", "/tmp"}}).body,
            (Json{{"ok", false}, {"cancelled", true}}));
}

TEST(BackupPickerTest, PassesAnArgumentVectorAndTheStartOnlyWhenItExists) {
  TTempAppFolder folder;
  TScopedEnv display("DISPLAY", ":0");
  struct TCall {
    std::string program;
    std::vector<std::string> args;
    int limit = 0;
  } call;
  // The runner's output has a toolkit message line before the chosen path, and only the path line
  // is returned.
  TProcessResult answer{true, 0, "Gtk-Message: no theme\n/home/shop/Dropbox/It's mine\n"};
  TProgramRunner runner = [&](const std::string& program, const std::vector<std::string>& args,
                              int limit) {
    call = {program, args, limit};
    return answer;
  };
  // The start folder's name contains an apostrophe. Because the arguments go out as a vector, it
  // is passed without quoting.
  std::string start = folder.Path() + "it's here";
  fs::create_directories(start);
  // The spaces around the start path are trimmed before the existence check and the --filename
  // argument.
  EXPECT_EQ(PickFolder(" " + start + " ", runner), "/home/shop/Dropbox/It's mine");
  EXPECT_EQ(call.program, "zenity");
  EXPECT_EQ(call.limit, 120000);
  ASSERT_EQ(call.args.size(), 4u);
  EXPECT_EQ(call.args[0], "--file-selection");
  EXPECT_EQ(call.args[1], "--directory");
  EXPECT_EQ(call.args[3], "--filename=" + start + "/");

  // A start folder that does not exist leaves out --filename, so three arguments remain.
  PickFolder(folder.Path() + "missing", runner);
  EXPECT_EQ(call.args.size(), 3u);
  answer = {false, 1, ""};  // closed, timed out or not installed
  // A failed run of the program gives an empty path.
  EXPECT_EQ(PickFolder("", runner), "");
}

}  // namespace
}  // namespace tavora
