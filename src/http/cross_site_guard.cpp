#include "http/cross_site_guard.h"

#include <arpa/inet.h>

#include "common/text.h"

namespace tavora {
namespace {

struct THostPort {
  std::string host;  // lower case; IPv6 without brackets
  std::string port;  // "80" when not given
};

// Splits "host", "host:port", "[v6]" or "[v6]:port". nullopt when malformed.
std::optional<THostPort> SplitHostPort(const std::string& text) {
  THostPort out;
  std::string rest;
  if (StartsWith(text, "[")) {
    size_t close = text.find(']');
    if (close == std::string::npos) return std::nullopt;
    // "[::1]:8080" gives host "::1" and rest ":8080"; the brackets are dropped so the host
    // compares equal to an unbracketed literal.
    out.host = text.substr(1, close - 1);
    rest = text.substr(close + 1);
  } else {
    size_t colon = text.find(':');
    // With no colon, substr(0, npos) keeps the whole text as host. An unbracketed IPv6 address
    // splits at its first colon and ends with an empty host, so it yields nullopt.
    out.host = text.substr(0, colon);
    if (colon != std::string::npos) rest = text.substr(colon);
  }
  if (rest.empty()) {
    // The default lets "host" and "host:80" compare equal in RefuseCrossSite.
    out.port = "80";
  } else {
    // Refuses "host:" and anything after "]" that does not start with ':'.
    if (rest[0] != ':' || rest.size() == 1) return std::nullopt;
    out.port = rest.substr(1);
    // A port that does not read as a non-negative integer is malformed.
    if (ParseIntOr(out.port, -1) < 0) return std::nullopt;
  }
  out.host = LowerAscii(out.host);
  if (out.host.empty()) return std::nullopt;
  return out;
}

bool IsIpAddress(const std::string& host) {
  // Sixteen bytes hold an IPv6 address, the larger of the two forms inet_pton may write.
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

bool IsOwnHost(const std::string& host, const std::string& machine_name) {
  // host is already lower case from SplitHostPort. An empty machine_name matches nothing.
  return IsIpAddress(host) || host == "localhost" ||
         (!machine_name.empty() && host == LowerAscii(machine_name));
}

// Unlike TApiRequest::Header, this tells an Origin sent empty apart from no Origin at all.
bool HasHeader(const TApiRequest& request, const std::string& lower_name) {
  for (const auto& [name, value] : request.headers)
    if (LowerAscii(name) == lower_name) return true;
  return false;
}

}  // namespace

std::optional<TApiReply> RefuseCrossSite(const TApiRequest& request,
                                         const std::string& machine_name) {
  const TApiReply refused = SendError("Cross-site request refused.", 403);
  std::string host_header = Trim(request.Header("Host"));
  std::optional<THostPort> host;
  // A request without Host is not refused here.
  if (!host_header.empty()) {
    host = SplitHostPort(host_header);
    if (!host || !IsOwnHost(host->host, machine_name)) return refused;
  }
  // With no Origin only the Host check applies.
  if (!HasHeader(request, "origin")) return std::nullopt;
  // This server speaks plain HTTP only, so its own pages have an "http://" origin.
  std::string origin = Trim(request.Header("Origin"));
  if (!host || !StartsWith(LowerAscii(origin), "http://")) return refused;
  std::optional<THostPort> origin_host = SplitHostPort(origin.substr(7));
  if (!origin_host || origin_host->host != host->host || origin_host->port != host->port)
    return refused;
  return std::nullopt;
}

}  // namespace tavora
