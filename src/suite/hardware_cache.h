// The last hardware scan's answer (printers and modems), shown by the info route without a new
// scan. Thread-safe: a private lock held only to copy the text.
#pragma once

#include <mutex>
#include <string>

namespace tavora {

class THardwareCache {
 public:
  // The scan's JSON text as the scan route answered it; before any scan, no printer or modem.
  std::string Text() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return text_;
  }
  void Store(std::string text) {
    std::lock_guard<std::mutex> guard(mutex_);
    text_ = std::move(text);
  }

 private:
  mutable std::mutex mutex_;
  std::string text_ = R"({"printers":[],"modems":[]})";
};

}  // namespace tavora
