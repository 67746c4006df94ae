// Does anything answer on a local TCP port?
#pragma once

#include <cstdint>

namespace tavora {

// Opens a TCP socket, makes a blocking connect to 127.0.0.1:port and closes it again.
// True when the connect succeeded.
bool ProbeLocalPort(uint16_t port);

}  // namespace tavora
