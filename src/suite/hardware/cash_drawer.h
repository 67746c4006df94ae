// The cash drawer opens on a pulse from the receipt printer's drawer port.
#pragma once

#include <string_view>

namespace tavora {

// ESC p 0 25 250 and one NUL: pulse connector pin 2 on for 50 ms, off for 500 ms. Sent as a raw
// job exactly as it is, with no line end.
inline constexpr std::string_view kDrawerKickBytes{"\x1B\x70\x00\x19\xFA\x00", 6};

}  // namespace tavora
