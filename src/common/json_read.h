// Typed reading of request and store members. A member is taken only when it exists with the
// expected JSON type; missing, null or differently typed members give the fallback.
// Numbers may be integers or decimals wherever a decimal is expected.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tavora {

using Json = nlohmann::ordered_json;

std::optional<std::string> JsonText(const Json& obj, const char* name);
std::optional<double> JsonNumber(const Json& obj, const char* name);
// Integers only accept JSON integers; a decimal such as 2.5 counts as absent.
std::optional<long long> JsonInteger(const Json& obj, const char* name);
std::optional<bool> JsonBool(const Json& obj, const char* name);

std::string JsonTextOr(const Json& obj, const char* name, const std::string& fallback);
double JsonNumberOr(const Json& obj, const char* name, double fallback);
long long JsonIntegerOr(const Json& obj, const char* name, long long fallback);
bool JsonBoolOr(const Json& obj, const char* name, bool fallback);

// Compact JSON text of a value. Bytes that are not valid UTF-8 (text restored from elsewhere)
// are replaced with U+FFFD instead of failing the whole answer.
std::string CompactJson(const Json& value);

// Arrays and objects may nest this deep ({"a":1} is one level); deeper text is refused before
// any value is built, so no reader, copy or writer ever recurses further.
inline constexpr int kMaxJsonDepth = 64;

// True when text opens more than kMaxJsonDepth arrays and objects inside each other before it
// ends or stops being JSON. Reads the text once without building anything.
bool JsonNestsTooDeep(std::string_view text);

// The JSON value of text; a discarded value (is_discarded()) when the text is not JSON or
// nests too deep. Never raises: for text kept on disk, in the database or sent by others.
Json ParseJsonOrDiscarded(std::string_view text);

// Parses a request body: trimmed empty text, a value that is not an object and text nested
// too deep give nullopt; text that is not JSON raises nlohmann::json::parse_error (the caller
// answers 500).
std::optional<Json> ParseJsonObject(const std::string& body);

}  // namespace tavora
