/*
 * Builds the snapshot's weak entity tag from a random per-run part, the records version counters
 * and the snapshot's day.
 */
#include "api/state_tag.h"

#include "crypto/hex.h"
#include "crypto/random.h"

namespace tavora {
namespace {

const std::string& ThisRun() {
  // Drawn once, on first use, from six random bytes in lowercase hex, so every tag handed out by
  // this run shares it.
  static const std::string run = HexLower(RandomBytes(6));
  return run;
}

}  // namespace

std::string StateTag(const TRecordsVersion& version, const std::string& day) {
  return "W/\"" + ThisRun() + "-" + std::to_string(version.opening) + "-" +
         std::to_string(version.own_commits) + "-" + std::to_string(version.other_commits) +
         "-" + day + "\"";
}

}  // namespace tavora
