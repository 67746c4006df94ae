// Version texts of the update manifest.
#pragma once

#include <string_view>

namespace tavora {

// -1, 0 or 1 as a is older, equal or newer than b: an optional leading "v"/"V" is dropped, the
// first three dotted numbers compare in turn (a missing or non-numeric one counts 0), later
// ones are ignored.
int CompareVersions(std::string_view a, std::string_view b);

// An optional "v"/"V" and 1 to 4 dotted whole numbers of at most 9 digits, nothing else: the
// only version text that may become part of a file name.
bool IsPlainVersion(std::string_view version);

}  // namespace tavora
