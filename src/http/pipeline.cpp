#include "http/pipeline.h"

#include <exception>

#include "http/refusal.h"

namespace tavora {

void TRequestPipeline::Add(std::string name, TRequestStage stage) {
  names_.push_back(std::move(name));
  stages_.push_back(std::move(stage));
}

TApiReply TRequestPipeline::Serve(const TApiRequest& request) const {
  try {
    for (const TRequestStage& stage : stages_)
      if (std::optional<TApiReply> reply = stage(request)) return std::move(*reply);
  } catch (const std::exception& e) {
    // A store that cannot be written or a body that is not JSON ends as a plain 500.
    return SendError(e.what(), 500);
  } catch (...) {
    return SendError("Unknown error.", 500);
  }
  return RefusalAnswer({TRefusalKind::NotFound, "Route not found."});
}

}  // namespace tavora
