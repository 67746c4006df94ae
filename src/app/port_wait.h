// The address the window opens. It is built from the port the server thread reports as bound,
// so another program that answers on a nearby port is never mistaken for this one.
#pragma once

#include <cstdint>
#include <future>
#include <string>

namespace tavora {

// "http://127.0.0.1:%d/" for the port.
std::string LocalUrl(int port);

// Waits until the server has finished binding; LocalUrl of the bound port, or of
// fallback_port when no port could be bound (the window then shows the connection error).
std::string BoundServerUrl(const std::shared_future<uint16_t>& bound_port, int fallback_port);

}  // namespace tavora
