/*
 * Keeps the update snapshot and target behind one mutex; every method holds it for its whole body,
 * so a reader always gets a consistent copy. The update check calls BeginCheck, then SetLatest
 * with SetStatus, SetReady or MarkOffline, and EndCheck on every way out.
 */
#include "suite/update_state.h"

#include <utility>

namespace tavora {

TUpdateState::TUpdateState(std::string current_version) {
  // Until a check sets it, the latest version equals the running one, so nothing newer is shown at
  // start.
  state_.latest_version = std::move(current_version);
}

TUpdateSnapshot TUpdateState::Snapshot() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return state_;
}

void TUpdateState::SetStatus(const std::string& status) {
  std::lock_guard<std::mutex> guard(mutex_);
  state_.status = status;
}

bool TUpdateState::BeginCheck() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Refuses only when both hold: once TakePendingScript has emptied the script, a status still
  // "ready_to_restart" lets a new check begin.
  if (state_.status == "ready_to_restart" && !state_.pending_script.empty()) return false;
  state_.status = "checking";
  return true;
}

void TUpdateState::MarkOffline() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Only a check in progress turns offline; a status set meanwhile, such as "downloading", is
  // kept.
  if (state_.status == "checking") state_.status = "offline";
}

void TUpdateState::EndCheck() {
  std::lock_guard<std::mutex> guard(mutex_);
  ++state_.checks_done;
}

void TUpdateState::SetLatest(const std::string& version, const std::string& notes) {
  std::lock_guard<std::mutex> guard(mutex_);
  state_.latest_version = version;
  state_.release_notes = notes;
}

void TUpdateState::SetReady(const std::string& script) {
  std::lock_guard<std::mutex> guard(mutex_);
  state_.pending_script = script;
  state_.status = "ready_to_restart";
}

std::string TUpdateState::TakePendingScript() {
  std::lock_guard<std::mutex> guard(mutex_);
  std::string script;
  // The swap leaves the stored script empty, so a second call returns "" and StartApplyScript
  // refuses it.
  script.swap(state_.pending_script);
  return script;
}

TUpdateTarget TUpdateState::Target() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return target_;
}

void TUpdateState::SetTarget(TUpdateTarget target) {
  std::lock_guard<std::mutex> guard(mutex_);
  target_ = std::move(target);
}

}  // namespace tavora
