// Team sync through the vendor's cloud relay: push this shop's state under the team's room code
// and password, take the actions the phones queued, apply them through the local server, and
// refresh the relay's copy when any was applied.
#pragma once

#include <optional>
#include <string>

#include "http/http_types.h"

namespace tavora {

struct TSyncServices;

// Shortest room code and password accepted, in characters after trimming.
inline constexpr size_t kMinSyncCredentialLength = 4;

// One exchange with the relay. room_code / passkey: the values typed by the user, used when
// not empty (before trimming); otherwise the saved ones. token: the caller's staff session,
// used to read the state while staff access is on (empty for the background cycle).
// Nothing is saved unless the exchange succeeds. Takes the settings' lock only to save them;
// every call goes out without it.
TApiReply CloudSyncNow(const TSyncServices& sync, const std::optional<std::string>& room_code,
                       const std::optional<std::string>& passkey, const std::string& token = "");

// The background cycle's step: CloudSyncNow with the saved values when background sync is on
// and both saved values are long enough; its reply is discarded.
void RunTeamSyncCycleStep(const TSyncServices& sync);

}  // namespace tavora
