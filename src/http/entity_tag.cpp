#include "http/entity_tag.h"

namespace tavora {
namespace {

bool IsListSpace(char c) { return c == ' ' || c == '\t' || c == ','; }

// The quoted part of an entity tag, "W/" left out; empty when text does not start with one.
// On success, text is moved past the tag.
std::string_view TakeOpaqueTag(std::string_view& text) {
  std::string_view rest = text;
  if (rest.substr(0, 2) == "W/") rest.remove_prefix(2);
  if (rest.empty() || rest[0] != '"') return {};
  const size_t close = rest.find('"', 1);
  if (close == std::string_view::npos) return {};
  text = rest.substr(close + 1);
  return rest.substr(0, close + 1);
}

}  // namespace

bool IfNoneMatchNames(std::string_view if_none_match, std::string_view tag) {
  std::string_view wanted = tag;
  wanted = TakeOpaqueTag(wanted);
  if (wanted.empty()) return false;
  std::string_view rest = if_none_match;
  while (true) {
    while (!rest.empty() && IsListSpace(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) return false;
    if (rest.front() == '*') return true;
    const std::string_view candidate = TakeOpaqueTag(rest);
    if (candidate.empty()) return false;
    if (candidate == wanted) return true;
  }
}

TApiReply NotModified(const std::string& tag) {
  TApiReply reply;
  reply.status = 304;
  reply.headers.emplace("ETag", tag);
  reply.headers.emplace("Vary", "Accept-Encoding");
  return reply;
}

}  // namespace tavora
