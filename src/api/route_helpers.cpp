/*
 * Builds salon write rows whose handlers get the parsed JSON body, and reads body members under a
 * list of alternative names. JsonPostRoute and CallerPostRoute both register through stage.Write
 * and then set body_message on the row they return. The member readers try each name in order and
 * stop at the first one JsonText, JsonNumber or JsonInteger yields; the Or forms put the fallback
 * in place when none does.
 */
#include "api/route_helpers.h"

#include <algorithm>
#include <climits>

#include "http/refusal.h"

namespace tavora {

TRoute JsonPostRoute(TSalonStage& stage, const char* path, TAccessNeed need,
                     const char* invalid_message, TJsonPostHandler handler) {
  // The handler is moved into the lambda, so the row owns it, and only call.body is passed on to
  // it.
  TRoute row = stage.Write(path, {need},
                           [handler = std::move(handler)](TSalonRouteContext& context,
                                                          const TRouteCall& call) {
                             return handler(context, call.body);
                           });
  row.decl.body_message = invalid_message;
  return row;
}

TRoute CallerPostRoute(TSalonStage& stage, const char* path, TAccessNeed need,
                       const char* invalid_message, const TCaller& caller,
                       TCallerPostHandler handler) {
  // caller is captured by copy, so the row keeps its own TCaller and does not depend on the
  // argument's lifetime.
  TRoute row = stage.Write(path, {need},
                           [caller, handler = std::move(handler)](TSalonRouteContext& context,
                                                                  const TRouteCall& call) {
                             return handler(caller, context, call);
                           });
  row.decl.body_message = invalid_message;
  return row;
}

TApiReply RefusalReply(const std::string& message) {
  return RefusalAnswer({TRefusalKind::BadRequest, message});
}

std::optional<std::string> TextMember(const Json& body, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (auto value = JsonText(body, name)) return value;
  return std::nullopt;
}

std::optional<double> NumberMember(const Json& body, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (auto value = JsonNumber(body, name)) return value;
  return std::nullopt;
}

std::optional<int> IntMember(const Json& body, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (auto value = JsonInteger(body, name))
      return static_cast<int>(std::clamp<long long>(*value, INT_MIN, INT_MAX));
  return std::nullopt;
}

std::string TextMemberOr(const Json& body, std::initializer_list<const char*> names,
                         const std::string& fallback) {
  return TextMember(body, names).value_or(fallback);
}

double NumberMemberOr(const Json& body, std::initializer_list<const char*> names, double fallback) {
  return NumberMember(body, names).value_or(fallback);
}

int IntMemberOr(const Json& body, std::initializer_list<const char*> names, int fallback) {
  return IntMember(body, names).value_or(fallback);
}

}  // namespace tavora
