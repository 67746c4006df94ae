// What a salon row may ask about its caller beyond the access its row declares: the staff-access
// gate for another need (a POST that turns out to delete), and the signed-in user's name. The
// composition root answers both from the access service.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "http/refusal.h"
#include "http/route_decl.h"
#include "http/route_table.h"

namespace tavora {

struct TCaller {
  // The gate's refusal of the caller for need, asked as method; nullopt when it passes.
  // Empty: everything passes.
  std::function<std::optional<TRefusal>(TAccessNeed need, const std::string& method,
                                        const TRouteCall& call)>
      refusal;
  // The signed-in user's name, "Shop" with staff access off. Empty: "Shop".
  std::function<std::string(const TRouteCall& call)> name;

  std::optional<TRefusal> Refusal(TAccessNeed need, const std::string& method,
                                  const TRouteCall& call) const {
    return refusal ? refusal(need, method, call) : std::nullopt;
  }
  std::string Name(const TRouteCall& call) const { return name ? name(call) : "Shop"; }
};

}  // namespace tavora
