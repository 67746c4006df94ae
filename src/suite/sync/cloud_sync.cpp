/*
 * Runs one exchange with the vendor's cloud relay. It resolves the room code and password from the
 * call or the saved settings, reads this shop's state from the local server, and pushes that state
 * while asking for the phones' queued actions. It then applies those actions through the local
 * server and pushes the resulting state again when any was applied. Every network call is made
 * before the settings are touched, and the credentials and sync time are saved only after the
 * whole exchange succeeds.
 */
#include "suite/sync/cloud_sync.h"

#include <stdexcept>

#include "common/clock.h"
#include "common/text.h"
#include "http/refusal.h"
#include "suite/deployment.h"
#include "suite/json_stores.h"
#include "suite/shop_identity.h"
#include "suite/sync/local_server.h"
#include "suite/sync/queued_actions.h"
#include "suite/sync/sync_services.h"

namespace tavora {
namespace {

const char* const kEnterCredentials =
    "Enter your Team Sync Code and Team Sync Password (at least 4 characters each) first.";
const char* const kStateUnreadable = "Could not read local application state for cloud sync.";
const char* const kRelayUnreachable =
    "Could not connect to Tavora Cloud Sync. Please check your internet connection.";
const char* const kRelayUnusable = "Could not complete Cloud Sync right now. Please try again.";

struct TSyncCredentials {
  std::string room;      // trimmed, upper case
  std::string passkey;   // trimmed
  // True only when the caller typed a password; only a typed password is saved back.
  bool passkey_given = false;
};

// Typed text counts when present and non-empty before trimming, so a typed "   " wins over the
// saved value and then fails the length check.
bool Given(const std::optional<std::string>& value) { return value && !value->empty(); }

TSyncCredentials ResolveCredentials(const TJsonStores& stores,
                                    const std::optional<std::string>& room_code,
                                    const std::optional<std::string>& passkey) {
  Json settings = stores.Load(TStore::Integrations);
  TSyncCredentials credentials;
  credentials.room =
      UpperAscii(Trim(Given(room_code) ? *room_code : JsonTextOr(settings, "syncRoomCode", "")));
  credentials.passkey_given = Given(passkey);
  credentials.passkey =
      Trim(credentials.passkey_given ? *passkey : JsonTextOr(settings, "syncPasskey", ""));
  return credentials;
}

// Counts UTF-8 characters, not bytes, against the minimum.
bool LongEnough(const std::string& text) { return Utf8Length(text) >= kMinSyncCredentialLength; }

std::string RelayPushUrl(const TSyncServices& sync) {
  return VendorApiBase(sync.deployment) + "/api/suite/" + sync.shop.slug + "/cloud-sync/push";
}

// The push: JSON types and the User-Agent only ("Expect:" keeps the client from adding its
// 100-continue header to a large state).
THttpResult Push(const TSyncServices& sync, const TSyncCredentials& credentials, bool consume_queue,
                 const std::optional<Json>& state) {
  Json body = Json::object();
  body["room_code"] = credentials.room;
  body["passkey"] = credentials.passkey;
  body["machine_id"] = sync.shop.machine_id;
  body["consume_queue"] = consume_queue;
  if (state) body["state"] = *state;
  return sync.outbound.HttpRequest("POST", RelayPushUrl(sync), CompactJson(body),
                                   "application/json", "application/json", {"Expect:"});
}

// The state of the first push: parsed, or the raw text when it does not parse.
Json FirstPushState(const std::string& state_text) {
  std::optional<Json> parsed = ParsedState(state_text);
  // A state that is not JSON is still sent, as a JSON string, so the first push is never held back
  // by a parse failure.
  return parsed ? std::move(*parsed) : Json(state_text);
}

// After phone actions were applied, the relay gets the state they produced; the answer is not
// needed.
void PushFollowUp(const TSyncServices& sync, const TSyncCredentials& credentials,
                  const std::string& token) {
  std::optional<std::string> state = ReadLocalState(sync, token);
  // An unreadable state skips the follow-up without a word; the exchange still counts as
  // successful.
  if (!state) return;
  // consume_queue is false, so the follow-up takes no further actions from the relay; a state that
  // does not parse is left out of the body, and the result is ignored.
  Push(sync, credentials, false, ParsedState(*state));
}

void SaveSuccessfulSync(TJsonStores& stores, const TSyncCredentials& credentials,
                        const std::string& synced_at) {
  stores.Update(TStore::Integrations, [&](Json& settings) {
    settings["syncRoomCode"] = credentials.room;
    // The room code and the sync time are always written; the password only when it was typed.
    if (credentials.passkey_given) settings["syncPasskey"] = credentials.passkey;
    settings["lastCloudSyncAt"] = synced_at;
  });
}

std::string SuccessText(const std::string& room, int applied, const std::string& time_of_day) {
  std::string count = std::to_string(applied);
  // E.g. room AB12 with 2 applied actions gives "roomCode":"AB12","appliedMobileActions":2 and the
  // message "Cloud Sync completed (2 mobile action(s) merged)."; only the room code is escaped.
  return "{\"ok\":true,\"roomCode\":\"" + JsonEscape(room) + "\",\"appliedMobileActions\":" +
         count + ",\"syncedAt\":\"" + time_of_day +
         "\",\"message\":\"Cloud Sync completed (" + count + " mobile action(s) merged).\"}";
}

// The relay's refusal goes to the phone's owner with the relay's own status (the answer is the
// relay's); a refusal sent with a status that is not an error is unprocessable.
int RefusalStatus(int relay_status) {
  // E.g. a relay 403 is passed on as 403, while a refusal carried in a 200 answer gets the
  // unprocessable status.
  return relay_status >= 400 && relay_status <= 599 ? relay_status
                                                    : StatusOf(TRefusalKind::Unprocessable);
}

// Steps 5 to 7 of an exchange: the relay's answer, the phones' actions and the follow-up.
// Returns the refusal to answer, or nullopt with applied set. Raises on an unusable answer.
std::optional<TApiReply> HandleRelayAnswer(const TSyncServices& sync,
                                           const TSyncCredentials& credentials,
                                           const THttpResult& pushed, const std::string& token,
                                           int& applied) {
  Json answer = ParseJsonOrDiscarded(pushed.body);
  // Throws instead of returning so that CloudSyncNow turns this into its bad-gateway refusal.
  if (!answer.is_object()) throw std::runtime_error("relay answer is not an object");
  if (!JsonBoolOr(answer, "ok", false))
    return SendJson(CompactJson(answer), RefusalStatus(pushed.status));
  auto queued = answer.find("queued_actions");
  // A missing, non-array or empty queue leaves applied at 0 and still counts as success.
  if (queued == answer.end() || !queued->is_array() || queued->empty()) return std::nullopt;
  applied = ApplyQueuedActions(sync, *queued);
  // The follow-up runs only when at least one action succeeded, since only then did this exchange
  // change the state.
  if (applied >= 1) PushFollowUp(sync, credentials, token);
  return std::nullopt;
}

}  // namespace

TApiReply CloudSyncNow(const TSyncServices& sync, const std::optional<std::string>& room_code,
                       const std::optional<std::string>& passkey, const std::string& token) {
  TSyncCredentials credentials = ResolveCredentials(sync.stores, room_code, passkey);
  // Both values must reach the minimum after trimming, and this is checked before any network
  // call.
  if (!LongEnough(credentials.room) || !LongEnough(credentials.passkey))
    return RefusalAnswer({TRefusalKind::Unprocessable, kEnterCredentials});

  std::optional<std::string> state = ReadLocalState(sync, token);
  // Nothing is pushed without a state; a refused read (any status other than 2xx) ends here too.
  if (!state) return RefusalAnswer({TRefusalKind::Failed, kStateUnreadable});
  THttpResult pushed = Push(sync, credentials, true, FirstPushState(*state));
  // This is the case where no answer came back; an answer with an error status goes on to
  // HandleRelayAnswer.
  if (!pushed.ok) return RefusalAnswer({TRefusalKind::BadGateway, kRelayUnreachable});

  int applied = 0;
  // The catch also covers any std::exception from applying actions or from the follow-up push, and
  // each one gets the same bad-gateway refusal.
  try {
    if (auto refusal = HandleRelayAnswer(sync, credentials, pushed, token, applied))
      return *refusal;
  } catch (const std::exception&) {
    return RefusalAnswer({TRefusalKind::BadGateway, kRelayUnusable});
  }

  std::string now = NowTimestamp();
  SaveSuccessfulSync(sync.stores, credentials, now);
  // Dropping the first 11 characters leaves the time-of-day part for "syncedAt"; the full
  // timestamp is what gets saved.
  return SendJson(SuccessText(credentials.room, applied, now.substr(11)));
}

void RunTeamSyncCycleStep(const TSyncServices& sync) {
  const Json settings = sync.stores.Load(TStore::Integrations);
  // Background sync runs only when the setting is true. Saved values too short for CloudSyncNow's
  // check end the step here instead of producing a refusal.
  if (!JsonBoolOr(settings, "cloudSyncEnabled", false)) return;
  if (!LongEnough(Trim(JsonTextOr(settings, "syncRoomCode", ""))) ||
      !LongEnough(Trim(JsonTextOr(settings, "syncPasskey", ""))))
    return;
  // With an empty token, the state is read without a staff session.
  CloudSyncNow(sync, std::nullopt, std::nullopt);
}

}  // namespace tavora
