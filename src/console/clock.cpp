/*
 * Reads the monotonic steady_clock, so differences between two readings are never negative.
 */
#include "console/clock.h"
// STUB
namespace velotrak {
std::chrono::steady_clock::time_point SystemClock::now() const { return std::chrono::steady_clock::now(); }
LocalDate SystemClock::today() const { return {}; }
}  // namespace velotrak
