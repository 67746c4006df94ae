// Local time written as one run of digits, for generated ids and payment references.
#pragma once

#include <string>

#include "common/clock.h"

namespace tavora {

// "yyyymmddhhnnss" (14 digits), or with the milliseconds appended "yyyymmddhhnnsszzz" (17).
std::string CompactLocalTime(TClockTime time, bool with_milliseconds);

}  // namespace tavora
