/*
 * Turns refusal kinds into HTTP statuses and refusals into JSON replies, using one status table
 * shared by both RefusalAnswer forms.
 */
#include "http/refusal.h"

namespace tavora {

const char* const kRequestTooLargeMessage = "Request is too large.";
const char* const kRouteNotFoundMessage = "Route not found.";
const char* const kBodyNotJsonMessage = "The request body is not valid JSON.";

int StatusOf(TRefusalKind kind) {
  switch (kind) {
    case TRefusalKind::BadRequest: return 400;
    case TRefusalKind::Unauthorized: return 401;
    case TRefusalKind::Forbidden: return 403;
    case TRefusalKind::NotFound: return 404;
    case TRefusalKind::Conflict: return 409;
    case TRefusalKind::Unprocessable: return 422;
    case TRefusalKind::TooMany: return 429;
    case TRefusalKind::TooLarge: return 413;
    case TRefusalKind::Failed:
      return 500;
    case TRefusalKind::BadGateway:
      return 502;
    case TRefusalKind::Unavailable:
      return 503;
    case TRefusalKind::FormMistake:
      // A form mistake is answered 200, so the page reads its "ok":false as data.
      return 200;
  }
  // Reached only for a value outside the enumerators, which is answered as a bad request.
  return 400;
}

TApiReply RefusalAnswer(const TRefusal& refusal) {
  Json body{{"ok", false}};
  // A flag is added only when named, so most refusals carry just "ok" and "error".
  if (!refusal.flag.empty()) body[refusal.flag] = true;
  body["error"] = refusal.message;
  return SendJsonValue(body, StatusOf(refusal.kind));
}

TApiReply RefusalAnswer(TRefusalKind kind, const Json& body) {
  // The body is sent as given; no "ok" member is added.
  return SendJsonValue(body, StatusOf(kind));
}

}  // namespace tavora
