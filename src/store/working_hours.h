// A stylist's working hours: per weekday a start and an end ("HH:MM", the end after the start),
// a weekday left out being a day off, and single days off by date. Kept as one JSON text:
// {"mon":{"start":"09:00","end":"18:00"},...,"daysOff":["2026-12-25"]}.
#pragma once

#include <optional>
#include <string>

#include "common/json_read.h"

namespace tavora {

inline constexpr const char* kWorkingHoursMessage =
    "Working hours need a start and an end (HH:MM, the end after the start) for each working "
    "day, and days off as YYYY-MM-DD.";

struct TWorkingHours {
  std::string text;  // the normalized JSON, when valid
  std::optional<std::string> refusal;
};

// Reads the hours as sent (an object as above; unknown members are dropped, at most 366 days
// off); the refusal is kWorkingHoursMessage.
TWorkingHours ReadWorkingHours(const Json& sent);

// The stored text as JSON for answers: the object, or null when never set or unreadable.
Json WorkingHoursJson(const std::string& text);

}  // namespace tavora
