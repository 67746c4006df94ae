/*
 * Shared pieces of every provider send: reading settings for use in header lines and form fields,
 * building JSON bodies and Basic authorization lines, sending one prepared call, and mapping its
 * outcome to the 200, 422 or 502 replies.
 */
#include "suite/messaging/provider_call.h"

#include "common/text.h"
#include "crypto/base64.h"
#include "http/refusal.h"

namespace tavora {

std::string SingleLineText(const Json& obj, const char* name, const std::string& fallback) {
  std::string value = Trim(JsonTextOr(obj, name, fallback));
  // A value with a line break is dropped whole rather than cut, so it reads the same as a missing
  // key.
  if (value.find_first_of("\r\n") != std::string::npos) return "";
  return value;
}

std::string ChoiceWord(const Json& obj, const char* name, const std::string& fallback,
                       const std::string& builtin) {
  std::string word = LowerAscii(Trim(JsonTextOr(obj, name, "")));
  if (!word.empty()) return word;
  word = LowerAscii(Trim(fallback));
  return word.empty() ? builtin : word;
}

const Json* ConfigObject(const Json& settings, const char* name) {
  auto it = settings.find(name);
  return it != settings.end() && it->is_object() ? &*it : nullptr;
}

std::string FillJsonTemplate(std::string_view pattern,
                             std::initializer_list<std::string_view> values) {
  std::string filled;
  auto value = values.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A %s found after the values run out is copied as it is, and values beyond the placeholders
    // are ignored; for example, pattern {"to":"%s"} with value a"b gives {"to":"a\"b"}.
    if (pattern.compare(i, 2, "%s") == 0 && value != values.end()) {
      filled += JsonEscape(*value++);
      // Skips the s of the placeholder; the loop's own increment then moves past it.
      ++i;
    } else {
      filled += pattern[i];
    }
  }
  return filled;
}

std::string BasicAuthHeader(std::string_view user, std::string_view secret) {
  std::string credentials;
  credentials.reserve(user.size() + 1 + secret.size());
  credentials.append(user).append(":").append(secret);
  return "Authorization: Basic " + Base64Encode(credentials);
}

THttpResult SendProviderCall(const TOutboundClient& client, const TProviderCall& call) {
  return client.HttpRequest(call.method, call.url, call.body, call.content_type, call.accept,
                            call.headers);
}

bool Delivered(const THttpResult& result) {
  // A redirect answer that was returned rather than followed also counts as delivered.
  return result.ok && result.status >= 200 && result.status < 400;
}

TApiReply SentReply(const std::string& message) {
  return SendJsonValue(Json{{"ok", true}, {"message", message}});
}

TApiReply NotSentRefusal(const std::string& message) {
  return RefusalAnswer({TRefusalKind::Unprocessable, message});
}

TApiReply ProviderFailedReply(const std::string& message) {
  return RefusalAnswer({TRefusalKind::BadGateway, message});
}

}  // namespace tavora
