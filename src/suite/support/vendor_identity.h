// The five members that open every message to the vendor service: which application, which
// version, which platform and which installation is speaking.
#pragma once

#include "common/json_read.h"

namespace tavora {

struct TShopIdentity;

// {"app_slug","app_name","app_version","os","machine_id"} in that order.
Json VendorIdentity(const TShopIdentity& shop);

}  // namespace tavora
