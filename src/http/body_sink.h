// A request body taken in piece by piece as it arrives, for routes whose bodies are too large to
// hold whole (a backup restore). The route row names a sink; the server hands it every piece,
// and the handler finds it on the request afterwards.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tavora {

class TBodySink {
 public:
  virtual ~TBodySink() = default;
  // The next piece of the body; false when the body can no longer be what the route takes
  // (reading stops and the request is answered as an unreadable body).
  virtual bool Add(std::string_view piece) = 0;
  // The body has ended; false when it was not whole.
  virtual bool Finish() = 0;
};

// Makes a fresh sink for one request, called on the connection's thread. scratch_folder is the
// installation's folder for the program's own scratch files, where a sink may keep what it takes.
using TBodySinkFactory = std::function<std::shared_ptr<TBodySink>(const std::string& scratch_folder)>;

}  // namespace tavora
