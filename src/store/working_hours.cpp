/*
 * Checks a stylist's weekly hours sent as JSON, rebuilds them as one compact text, and turns
 * stored text back into JSON. ReadWorkingHours goes through the seven weekday keys in a fixed
 * order, copies only well-formed start and end pairs, then the list of dates. The whole input is
 * refused with kWorkingHoursMessage at the first bad member.
 */
#include "store/working_hours.h"

#include "common/date_period.h"
#include "store/booking_move.h"

namespace tavora {
namespace {

constexpr const char* kWeekdays[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr size_t kMaxDaysOff = 366;

bool IsDate(const Json& value) {
  return value.is_string() && IsCalendarDate(value.get_ref<const std::string&>());
}

// "HH:MM" exactly, or -1.
int ExactTime(const Json& value) {
  // Only a five-character string reaches MinutesOfDay. A non-string or any other length gives -1,
  // so "9:00" is refused here.
  if (!value.is_string() || value.get_ref<const std::string&>().size() != 5) return -1;
  return MinutesOfDay(value.get<std::string>());
}

}  // namespace

TWorkingHours ReadWorkingHours(const Json& sent) {
  if (!sent.is_object()) return {"", kWorkingHoursMessage};
  Json hours = Json::object();
  for (const char* day : kWeekdays) {
    auto found = sent.find(day);
    if (found == sent.end() || found->is_null()) continue;
    if (!found->is_object()) return {"", kWorkingHoursMessage};
    const Json start = found->value("start", Json()), end = found->value("end", Json());
    const int from = ExactTime(start), to = ExactTime(end);
    // A -1 on either side fails this test. So does an end equal to the start: "09:00" to "09:00"
    // gives 540 <= 540.
    if (from < 0 || to <= from) return {"", kWorkingHoursMessage};
    hours[day] = {{"start", start}, {"end", end}};
  }
  Json days_off = Json::array();
  if (auto found = sent.find("daysOff"); found != sent.end() && !found->is_null()) {
    if (!found->is_array() || found->size() > kMaxDaysOff) return {"", kWorkingHoursMessage};
    for (const Json& day : *found) {
      if (!IsDate(day)) return {"", kWorkingHoursMessage};
      days_off.push_back(day);
    }
  }
  // daysOff is always written, as an empty array when it was absent or null.
  hours["daysOff"] = std::move(days_off);
  return {hours.dump(), std::nullopt};
}

Json WorkingHoursJson(const std::string& text) {
  // A never-set (empty) text answers null. A text that parses to anything but an object gives a
  // default Json.
  if (text.empty()) return nullptr;
  const Json parsed = ParseJsonOrDiscarded(text);
  return parsed.is_object() ? parsed : Json();
}

}  // namespace tavora
