#include "support/json_post.h"

namespace tavora::testing {

TPostAnswer PostJson(TRunningServer& server, const std::string& path, const std::string& body) {
  auto res = server.Client().Post(path.c_str(), body, "application/json");
  if (!res) return {};
  return {res->status, res->body};
}

}  // namespace tavora::testing
