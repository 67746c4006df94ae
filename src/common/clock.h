// Local time in the fixed formats the records use. Thread-safe (localtime_r).
#pragma once

#include <string>

namespace tavora {

std::string NowTimestamp();  // "yyyy-mm-dd hh:nn:ss"
std::string TodayDate();     // "yyyy-mm-dd"
std::string NowTimeOfDay();  // "hh:nn"
std::string CurrentYear();   // "yyyy"

}  // namespace tavora
