// Actions queued by staff phones (from the relay) or brought by an import: each one is an
// ordinary API request that this program sends to its own server, so it meets the staff-access
// gate and every rule of the record routes like a request from the browser.
#pragma once

#include <string>

#include "common/json_read.h"

namespace tavora {

struct TSyncServices;

// One queued action as it will be sent.
struct TQueuedAction {
  std::string method;  // trimmed, upper-cased; "POST" when missing or blank
  std::string path;    // trimmed, query included as sent
  std::string body;    // JSON text of an object body, a text body as it is, else "{}"; empty for GET
};

// Reads an action object with its defaults. Never raises.
TQueuedAction ReadQueuedAction(const Json& element);

// Only these salon requests may come from a phone or an import: the bookings, sales, payouts and
// catalogue writes the till makes, saved customers, and the reads of the state and documents.
// Anything else (backups, restores, access control, settings, the hardware) is refused, since a
// queued action runs with this server's full rights. The path is compared without its query;
// a path with spaces, control bytes or a fragment is never allowed.
bool IsAllowedQueuedAction(const std::string& method, const std::string& path);

// Sends each element that is an allowed action, one after another, to the local server and
// returns how many were answered 2xx. When any element is skipped or not answered 2xx, one
// notification (kind "sync") lists each as "METHOD path: reason". Not under any lock.
int ApplyQueuedActions(const TSyncServices& sync, const Json& actions);

}  // namespace tavora
