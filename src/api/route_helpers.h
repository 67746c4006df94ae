// Shared pieces of the JSON POST routes: body parsing with the route's fixed 400 text, and
// member reading with fall-back names.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "api/caller.h"
#include "api/salon_routes.h"
#include "common/json_read.h"

namespace tavora {

using TJsonPostHandler = std::function<TApiReply(TSalonRouteContext&, const Json&)>;

// A salon write whose body must be a JSON object: an empty body, JSON that is not an object
// and text nested too deeply are answered 400 with invalid_message, text that is not JSON 400
// "The request body is not valid JSON." (see ParseRouteBody); the handler gets the object.
TRoute JsonPostRoute(TSalonStage& stage, const char* path, TAccessNeed need,
                     const char* invalid_message, TJsonPostHandler handler);

using TCallerPostHandler =
    std::function<TApiReply(const TCaller&, TSalonRouteContext&, const TRouteCall&)>;

// The same for a write that also asks about its caller (another permission, the signed-in name);
// the handler reads the object from call.body.
TRoute CallerPostRoute(TSalonStage& stage, const char* path, TAccessNeed need,
                       const char* invalid_message, const TCaller& caller,
                       TCallerPostHandler handler);

// 400 {"ok":false,"error":"<message>"} for a refusal of the records store.
TApiReply RefusalReply(const std::string& message);

// The first of names present with the expected type; names are listed winner first.
std::optional<std::string> TextMember(const Json& body, std::initializer_list<const char*> names);
std::optional<double> NumberMember(const Json& body, std::initializer_list<const char*> names);
// Integers outside the range of an id are clamped, so they never wrap onto a real row.
std::optional<int> IntMember(const Json& body, std::initializer_list<const char*> names);

std::string TextMemberOr(const Json& body, std::initializer_list<const char*> names,
                         const std::string& fallback);
double NumberMemberOr(const Json& body, std::initializer_list<const char*> names, double fallback);
int IntMemberOr(const Json& body, std::initializer_list<const char*> names, int fallback);

}  // namespace tavora
