// The ordered request pipeline: stages are tried in order and the first that answers wins.
// The composition root decides the stages; a stage knows nothing of the others.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "http/http_types.h"

namespace tavora {

// nullopt: not this stage's request, the next one is asked.
using TRequestStage = std::function<std::optional<TApiReply>(const TApiRequest&)>;

class TRequestPipeline {
 public:
  // name is for diagnostics and tests.
  void Add(std::string name, TRequestStage stage);
  const std::vector<std::string>& StageNames() const { return names_; }

  // The first stage's answer. An exception of a stage is answered 500 with its message; when
  // no stage answers, 404 {"ok":false,"error":"Route not found."}. A JSON answer over 1 KB is
  // gzip-coded when the client accepts it (http/content_coding.h). Thread-safe once built.
  TApiReply Serve(const TApiRequest& request) const;

 private:
  TApiReply Answer(const TApiRequest& request) const;

  std::vector<std::string> names_;
  std::vector<TRequestStage> stages_;
};

}  // namespace tavora
