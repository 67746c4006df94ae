// POST a raw body to the running test server and keep status and answer text.
#pragma once

#include <string>

#include "support/temp_app_folder.h"

namespace tavora::testing {

struct TPostAnswer {
  int status = 0;  // 0 when no answer came back
  std::string body;
};

TPostAnswer PostJson(TRunningServer& server, const std::string& path, const std::string& body);

// Sends head, then as much of body as the server takes in, on a raw connection to 127.0.0.1;
// everything that came back within five seconds (empty when nothing did).
std::string RawExchange(int port, const std::string& head, const std::string& body = {});

}  // namespace tavora::testing
