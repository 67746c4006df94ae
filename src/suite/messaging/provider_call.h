// What every provider send shares: reading single-line settings, the Basic authorization line,
// the outbound request of one send, the delivery rule and the reply shapes.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "http/http_types.h"
#include "suite/outbound_client.h"

namespace tavora {

// A text member, trimmed; missing or not a text gives `fallback`. A value that still holds a
// CR or LF reads as empty: credentials and sender names end up in header lines and form fields,
// where a line break would start a header or a field of its own.
std::string SingleLineText(const Json& obj, const char* name, const std::string& fallback = "");

// A choice word of the request (channel, provider): trimmed and lower-cased; missing, not a
// text or blank gives `fallback`, itself trimmed and lower-cased (blank again: `builtin`).
std::string ChoiceWord(const Json& obj, const char* name, const std::string& fallback,
                       const std::string& builtin);

// The provider configuration object `name` of the settings; nullptr when it is not an object.
const Json* ConfigObject(const Json& settings, const char* name);

// Fills each %s of a hand-built JSON body, in order, with the JSON-escaped value.
std::string FillJsonTemplate(std::string_view pattern,
                             std::initializer_list<std::string_view> values);

// "Authorization: Basic " + Base64(user + ":" + secret), no line breaks.
std::string BasicAuthHeader(std::string_view user, std::string_view secret);

// One outbound provider call. Always a POST with Accept "application/json" unless set.
struct TProviderCall {
  std::string url;
  std::string body;
  std::string content_type;
  std::vector<std::string> headers;
  std::string method = "POST";
  std::string accept = "application/json";
};

THttpResult SendProviderCall(const TOutboundClient& client, const TProviderCall& call);

// The call completed and the status is 200 to 399.
bool Delivered(const THttpResult& result);

// {"ok":true,"message":<message>} with status 200.
TApiReply SentReply(const std::string& message);
// {"ok":false,"error":<message>} with status 422: a refusal before any outside call.
TApiReply NotSentRefusal(const std::string& message);
// {"ok":false,"error":<message>} with status 502: the provider failed or refused.
TApiReply ProviderFailedReply(const std::string& message);

}  // namespace tavora
