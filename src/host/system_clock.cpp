/*
 * Takes time points from the steady clock, which setting the date does not move, and the day from
 * local time.
 */
#include "host/system_clock.h"

#include <ctime>

namespace velotrak {

std::chrono::steady_clock::time_point SystemClock::now() const {
  return std::chrono::steady_clock::now();
}

LocalDate SystemClock::today() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || ::localtime_r(&now, &local) == nullptr) {
    return LocalDate{};
  }
  // A tm_year of 124 and a tm_mon of 0 become 2024 and 1.
  return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace velotrak
