#include "http/pipeline.h"

#include <exception>

#include "http/content_coding.h"
#include "http/refusal.h"

namespace tavora {

void TRequestPipeline::Add(std::string name, TRequestStage stage) {
  names_.push_back(std::move(name));
  stages_.push_back(std::move(stage));
}

TApiReply TRequestPipeline::Serve(const TApiRequest& request) const {
  TApiReply reply = Answer(request);
  // Every JSON answer leaves here, so each is compressed for its client in this one place.
  CompressJsonAnswer(request, reply);
  return reply;
}

TApiReply TRequestPipeline::Answer(const TApiRequest& request) const {
  try {
    for (const TRequestStage& stage : stages_)
      if (std::optional<TApiReply> reply = stage(request)) return std::move(*reply);
  } catch (const std::exception& e) {
    // A store that cannot be written or a body that is not JSON ends as a plain 500.
    return SendError(e.what(), 500);
  } catch (...) {
    return SendError("Unknown error.", 500);
  }
  return RefusalAnswer({TRefusalKind::NotFound, kRouteNotFoundMessage});
}

}  // namespace tavora
