#pragma once

#include <cstdint>

#include "base/calendar.h"

namespace velotrak {

// The rider's time zone (on the host, the one TZ names): a ride is dated by
// the local day on which it began.
class LocalZone {
 public:
  virtual ~LocalZone() = default;
  // The offset from UTC, in seconds east of it, in force at a moment given
  // in seconds since 1970-01-01 00:00:00 UTC.
  virtual std::int64_t utc_offset(std::int64_t utc_seconds) const = 0;
};

// The local day of a moment in seconds since 1970 UTC. Moments beyond the
// calendar's years 1 to 9999 are held at its first or last day.
CalendarDate local_date(const LocalZone& zone, double utc_seconds);

}  // namespace velotrak
