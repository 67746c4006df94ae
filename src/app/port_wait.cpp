#include "app/port_wait.h"

#include <cstdio>

#include "common/text.h"

namespace tavora {

std::string LocalUrl(int port) {
  char url[40];
  std::snprintf(url, sizeof url, "http://127.0.0.1:%d/", port);
  return url;
}

int StartPortOf(const std::string& url) {
  size_t scheme = url.find("://");
  std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
  size_t colon = rest.find(':');
  if (colon == std::string::npos) return kDefaultStartPort;
  std::string port_text = rest.substr(colon + 1);
  port_text = Trim(port_text.substr(0, port_text.find('/')));
  long long port = ParseIntOr(port_text, 0);
  return port >= 1 && port <= 65535 ? static_cast<int>(port) : kDefaultStartPort;
}

std::string WaitForServer(const std::string& url, int budget,
                          const std::function<bool(uint16_t)>& probe,
                          const std::function<bool()>& pause) {
  auto start = static_cast<uint16_t>(StartPortOf(url));
  while (true) {
    for (int offset = 0; offset < kPortsPerPass; ++offset) {
      auto port = static_cast<uint16_t>(start + offset);  // wraps at 65536
      if (probe(port)) return LocalUrl(port);
    }
    budget -= kPortWaitPassCost;
    if (budget <= 0 || !pause()) return url;
  }
}

}  // namespace tavora
