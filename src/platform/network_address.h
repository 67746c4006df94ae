// This machine's names and addresses on the network.
#pragma once

#include <string>

namespace tavora {

// First IPv4 address of an interface that starts "192.168.", "10." or "172."; else "127.0.0.1".
std::string DetectLanAddress();

// The machine's host name (gethostname), empty when unknown.
std::string LocalHostName();

}  // namespace tavora
