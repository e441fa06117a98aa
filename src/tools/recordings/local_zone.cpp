/*
 * Turns a moment in UTC seconds into a calendar day by adding the zone's offset and counting whole
 * days, with clamps both before and after the offset.
 */
#include "tools/recordings/local_zone.h"

#include <cmath>

namespace velotrak {

CalendarDate local_date(const LocalZone& zone, double utc_seconds) {
  // The first and last day of the calendar's years 1 to 9999.
  constexpr double first_day = -719162.0, last_day = 2932896.0;
  const double clamped = std::isnan(utc_seconds)
                             ? 0.0
                             : std::fmin(std::fmax(utc_seconds, first_day * 86400.0),
                                         (last_day + 1.0) * 86400.0 - 1.0);
  const auto seconds = static_cast<std::int64_t>(std::floor(clamped));
  const double local = clamped + static_cast<double>(zone.utc_offset(seconds));
  // The offset can carry a clamped moment past either end of the calendar, so the day is held
  // again.
  const double day = std::fmin(std::fmax(std::floor(local / 86400.0), first_day), last_day);
  return date_of_day_number(static_cast<std::int64_t>(day));
}

}  // namespace velotrak
