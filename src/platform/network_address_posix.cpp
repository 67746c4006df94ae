/*
 * Picks a private-looking IPv4 address from the machine's interfaces, falling back to loopback,
 * and reads the host name.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include "common/text.h"
#include "platform/network_address.h"

namespace tavora {

std::string DetectLanAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "127.0.0.1";
  std::string found;
  // The loop ends at the first matching address, so getifaddrs order decides; loopback 127.x never
  // matches.
  for (ifaddrs* it = list; it && found.empty(); it = it->ifa_next) {
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    auto* addr = reinterpret_cast<sockaddr_in*>(it->ifa_addr);
    if (!inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text)) continue;
    std::string candidate = text;
    if (StartsWith(candidate, "192.168.") || StartsWith(candidate, "10.") ||
        StartsWith(candidate, "172."))
      found = candidate;
  }
  freeifaddrs(list);
  return found.empty() ? "127.0.0.1" : found;
}

std::string LocalHostName() {
  char name[256] = {};
  // One byte is held back so the zeroed buffer still ends in a terminator when a long name is cut.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace tavora
