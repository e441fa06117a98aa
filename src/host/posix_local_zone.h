#pragma once

#include "tools/recordings/local_zone.h"

namespace velotrak {

// The zone that TZ names (else the system's), through the C library's
// localtime_r; TZ is read once, when the object is made.
class PosixLocalZone : public LocalZone {
 public:
  PosixLocalZone();
  std::int64_t utc_offset(std::int64_t utc_seconds) const override;
};

}  // namespace velotrak
