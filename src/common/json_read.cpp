#include "common/json_read.h"

#include "common/text.h"

namespace tavora {
namespace {

const Json* Member(const Json& obj, const char* name) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(name);
  return it == obj.end() ? nullptr : &*it;
}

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

std::optional<Json> ParseJsonObject(const std::string& body) {
  std::string trimmed = Trim(body);
  if (trimmed.empty()) return std::nullopt;
  Json parsed = Json::parse(trimmed);
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

}  // namespace tavora
