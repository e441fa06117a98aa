#pragma once

#include "console/clock.h"

namespace velotrak {

// std::chrono::steady_clock and the local date of the C library.
class SystemClock : public Clock {
 public:
  std::chrono::steady_clock::time_point now() const override;
  LocalDate today() const override;
};

}  // namespace velotrak
