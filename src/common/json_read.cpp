/*
 * Reads typed members of ordered JSON objects and guards parsing against deep nesting. Each typed
 * reader finds the member through Member, which gives nullptr for a non-object or a missing name,
 * then checks the JSON type before converting; the ...Or forms only add the fallback. Parsing
 * first runs TDepthCounter as a SAX pass that builds no values, and only text within kMaxJsonDepth
 * is then parsed into values.
 */
#include "common/json_read.h"

#include "common/text.h"

namespace tavora {
namespace {

const Json* Member(const Json& obj, const char* name) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(name);
  return it == obj.end() ? nullptr : &*it;
}

// Counts open arrays and objects and stops the reader at the first one past the limit.
class TDepthCounter : public nlohmann::json_sax<Json> {
 public:
  bool TooDeep() const { return too_deep_; }

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(); }
  bool end_array() override { return Close(); }
  // Stops the pass at malformed text; the depth seen up to that point decides TooDeep, and the
  // later full parse deals with the syntax.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool Open() {
    // "[[1]]" reaches depth 2; opening level kMaxJsonDepth + 1 sets the flag, and returning false
    // ends the pass there.
    too_deep_ = ++depth_ > kMaxJsonDepth;
    return !too_deep_;
  }
  bool Close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

std::optional<std::string> JsonText(const Json& obj, const char* name) {
  const Json* m = Member(obj, name);
  if (!m || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

std::optional<double> JsonNumber(const Json& obj, const char* name) {
  const Json* m = Member(obj, name);
  if (!m || !m->is_number()) return std::nullopt;
  return m->get<double>();
}

std::optional<long long> JsonInteger(const Json& obj, const char* name) {
  const Json* m = Member(obj, name);
  if (!m || !m->is_number_integer()) return std::nullopt;
  // The parser stores non-negative integers as unsigned, so they are read in that form before the
  // conversion to long long.
  if (m->is_number_unsigned()) return static_cast<long long>(m->get<unsigned long long>());
  return m->get<long long>();
}

std::optional<bool> JsonBool(const Json& obj, const char* name) {
  const Json* m = Member(obj, name);
  if (!m || !m->is_boolean()) return std::nullopt;
  return m->get<bool>();
}

std::string JsonTextOr(const Json& obj, const char* name, const std::string& fallback) {
  return JsonText(obj, name).value_or(fallback);
}
double JsonNumberOr(const Json& obj, const char* name, double fallback) {
  return JsonNumber(obj, name).value_or(fallback);
}
long long JsonIntegerOr(const Json& obj, const char* name, long long fallback) {
  return JsonInteger(obj, name).value_or(fallback);
}
bool JsonBoolOr(const Json& obj, const char* name, bool fallback) {
  return JsonBool(obj, name).value_or(fallback);
}

std::string CompactJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool JsonNestsTooDeep(std::string_view text) {
  TDepthCounter counter;
  // Non-strict, so the pass need not check that the text ends after one value; its result is
  // ignored because only TooDeep matters here.
  Json::sax_parse(text, &counter, Json::input_format_t::json, /*strict=*/false);
  return counter.TooDeep();
}

Json ParseJsonOrDiscarded(std::string_view text) {
  if (JsonNestsTooDeep(text)) return Json(Json::value_t::discarded);
  // allow_exceptions=false makes malformed text come back as a discarded value instead of raising.
  return Json::parse(text, nullptr, /*allow_exceptions=*/false);
}

std::optional<Json> ParseJsonObject(const std::string& body) {
  std::string trimmed = Trim(body);
  // Trimming first makes a body of only whitespace count as empty rather than raise a parse error.
  if (trimmed.empty() || JsonNestsTooDeep(trimmed)) return std::nullopt;
  // The depth check above keeps this parse within kMaxJsonDepth levels.
  Json parsed = Json::parse(trimmed);
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

}  // namespace tavora
