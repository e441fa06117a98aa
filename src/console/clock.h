#pragma once

#include <chrono>

namespace velotrak {

struct LocalDate {
  int year = 1900;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
};

// The host's clocks: a monotonic one for timed waits, the local date.
// host/system_clock.h has the real ones; tests fake them.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::steady_clock::time_point now() const = 0;
  virtual LocalDate today() const = 0;
};

}  // namespace velotrak
