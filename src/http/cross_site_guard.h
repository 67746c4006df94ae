// Refuses requests that a browser sends on behalf of another site: an Origin that does not name
// this server, or a Host that is not an IP address, "localhost" or this machine's name (DNS
// rebinding). Requests without those headers (same-origin navigation, program calls) pass.
#pragma once

#include <optional>
#include <string>

#include "http/http_types.h"

namespace tavora {

// 403 {"ok":false,"error":"Cross-site request refused."} when refused; nullopt when it may go on.
// machine_name is compared without regard to case.
std::optional<TApiReply> RefuseCrossSite(const TApiRequest& request,
                                         const std::string& machine_name);

}  // namespace tavora
