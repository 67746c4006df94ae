// Waiting until the local HTTP server answers. The server may have moved up from the port read
// at start-up, so each pass probes sixteen consecutive ports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tavora {

inline constexpr int kPortWaitBudget = 6500;
inline constexpr int kPortWaitPassCost = 40;  // also the pause between passes, in ms
inline constexpr int kPortsPerPass = 16;
inline constexpr int kDefaultStartPort = 19000;

// "http://127.0.0.1:%d/" for the port.
std::string LocalUrl(int port);

// The port written in url: the text after the first ':' past the scheme, cut at the next '/',
// trimmed; kDefaultStartPort when that is missing, not a number or outside 1..65535.
int StartPortOf(const std::string& url);

// probe(port) tells whether a port answers. pause() sleeps between passes and returns false to
// give up early (a stop was requested). The budget counts passes (kPortWaitPassCost each),
// not time. Returns LocalUrl of the first port that answers, else url unchanged.
std::string WaitForServer(const std::string& url, int budget,
                          const std::function<bool(uint16_t)>& probe,
                          const std::function<bool()>& pause);

}  // namespace tavora
