// The state of the program's own update: what the last check found and whether a verified
// download waits for a restart. Written by the background update check, read by the info route
// and taken by the restart. Thread-safe: one private lock, held only to copy or change the
// fields, never over a download.
#pragma once

#include <mutex>
#include <string>

#include "suite/update_target.h"

namespace tavora {

struct TUpdateSnapshot {
  // up_to_date, checking, offline, downloading, ready_to_restart, or announced (a newer version
  // offered without a program to download)
  std::string status = "up_to_date";
  std::string latest_version;  // the vendor's newest version; ours at start
  std::string release_notes;
  std::string pending_script;  // full path of a prepared update script, or empty
  // Checks ended since the program started, whatever they found (one waiting for a restart
  // included), so a screen that asked for a check knows when its result is in.
  int checks_done = 0;
};

class TUpdateState {
 public:
  explicit TUpdateState(std::string current_version);

  TUpdateSnapshot Snapshot() const;
  void SetStatus(const std::string& status);
  // False while a prepared update waits for its restart; otherwise the status becomes
  // "checking" and the check may go on.
  bool BeginCheck();
  // A check that could not reach the vendor: "checking" becomes "offline".
  void MarkOffline();
  // A check has ended, however it went.
  void EndCheck();
  void SetLatest(const std::string& version, const std::string& notes);
  // A verified update is prepared: the script waits and the status is "ready_to_restart".
  void SetReady(const std::string& script);
  // The prepared script (emptied, so it runs once); empty when none waits.
  std::string TakePendingScript();

  // The program an update replaces and its start arguments; set before serving requests.
  TUpdateTarget Target() const;
  void SetTarget(TUpdateTarget target);

 private:
  mutable std::mutex mutex_;  // guards both below
  TUpdateSnapshot state_;
  TUpdateTarget target_;
};

}  // namespace tavora
