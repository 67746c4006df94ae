/*
 * Builds the loopback address the window opens, blocking until the server thread reports the port
 * it bound.
 */
#include "app/port_wait.h"

#include <cstdio>

namespace tavora {

std::string LocalUrl(int port) {
  char url[40];
  std::snprintf(url, sizeof url, "http://127.0.0.1:%d/", port);
  return url;
}

std::string BoundServerUrl(const std::shared_future<uint16_t>& bound_port, int fallback_port) {
  uint16_t port = bound_port.get();
  return LocalUrl(port != 0 ? port : fallback_port);
}

}  // namespace tavora
