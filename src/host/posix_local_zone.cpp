#include "host/posix_local_zone.h"

#include <time.h>

#include <limits>

namespace velotrak {

PosixLocalZone::PosixLocalZone() { tzset(); }

std::int64_t PosixLocalZone::utc_offset(std::int64_t utc_seconds) const {
  if (utc_seconds < std::numeric_limits<time_t>::min() ||
      utc_seconds > std::numeric_limits<time_t>::max()) {
    return 0;
  }
  const time_t moment = static_cast<time_t>(utc_seconds);
  struct tm local {};
  // A moment the C library cannot place (a year beyond its int) is taken
  // as UTC.
  if (localtime_r(&moment, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace velotrak
