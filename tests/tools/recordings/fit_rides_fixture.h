#pragma once

// FIT activities built record by record for the tests, with FitBuilder.

#include <cmath>
#include <cstdint>
#include <optional>

// GCC 12 takes a moved-from std::optional<std::string> inside the builder
// for uninitialized where this file inlines it (a false alarm, like GCC bug
// 105329 for -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "tools/recordings/fit_builder.h"
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include "tools/recordings/great_circle.h"

namespace velotrak::testing {

// Metres per degree of longitude on the equator.
inline const double metres_per_degree = earth_radius_m * std::acos(-1.0) / 180.0;

// Records once a second from `start` for `seconds` at `speed` m/s along the
// equator, from `from` metres on; with positions, distances or both.
inline void ride(FitBuilder& fit, std::int64_t start, int seconds, double speed, double from = 0.0,
                 bool positions = true, bool distances = true) {
  for (int i = 0; i <= seconds; ++i) {
    const double metres = from + speed * i;
    const std::optional<double> distance = distances ? std::optional(metres) : std::nullopt;
    if (positions) {
      fit.record(
          FitRecordFields(start + i).position(0.0, metres / metres_per_degree).distance(distance));
    } else {
      fit.record(FitRecordFields(start + i).distance(distance));
    }
  }
}

inline FitSessionFields session(std::int64_t start, double seconds, double metres,
                                std::optional<FitSport> sport = FitSport::cycling) {
  return FitSessionFields()
      .timestamp(start + static_cast<std::int64_t>(seconds))
      .start_time(start)
      .sport(sport)
      .total_elapsed_time(seconds)
      .total_timer_time(seconds)
      .total_distance(metres);
}

}  // namespace velotrak::testing
