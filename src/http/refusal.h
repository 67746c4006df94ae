// The error vocabulary of every route: a refusal is a kind plus the exact message shown to the
// user, and this is the one place that turns a kind into an HTTP status.
#pragma once

#include <string>
#include <utility>

#include "http/http_types.h"

namespace tavora {

enum class TRefusalKind {
  BadRequest,     // 400: the request itself is unusable or the store refused it
  Unauthorized,   // 401: a staff session is needed
  Forbidden,      // 403: the caller may not do this
  NotFound,       // 404: no such route or record
  Conflict,       // 409: the request clashes with the current state
  Unprocessable,  // 422: well-formed but the values are refused
  TooMany,        // 429: throttled; wait and try again
  TooLarge,       // 413: the request body is larger than the route accepts
  Failed,         // 500: the shop's own files or records could not be written or read
  BadGateway,     // 502: an outside service answered, but not usably
  Unavailable,    // 503: an outside service or a shared resource cannot be reached now
  FormMistake,    // 200: a form's own mistake, answered in place as {"ok":false,...} (the
                  // support form's page shows it without treating it as a failed request)
};

// The answer to a body above the route's limit.
extern const char* const kRequestTooLargeMessage;  // "Request is too large."
// The answer to a request that no route serves.
extern const char* const kRouteNotFoundMessage;  // "Route not found."
// The answer to a body that is not the JSON its route takes.
extern const char* const kBodyNotJsonMessage;  // "The request body is not valid JSON."

struct TRefusal {
  // flag: a boolean member set to true and written between "ok" and "error" (for example
  // "rbacRequired"); none when empty.
  TRefusal(TRefusalKind kind, std::string message, std::string flag = {})
      : kind(kind), message(std::move(message)), flag(std::move(flag)) {}

  TRefusalKind kind;
  std::string message;
  std::string flag;
};

int StatusOf(TRefusalKind kind);

// {"ok":false[,"<flag>":true],"error":"<message>"} with the kind's status.
TApiReply RefusalAnswer(const TRefusal& refusal);
// A refusal whose answer carries members of its own beside "ok" and "error": body is sent as it
// is, with the kind's status.
TApiReply RefusalAnswer(TRefusalKind kind, const Json& body);

}  // namespace tavora
