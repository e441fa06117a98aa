#pragma once

#include <string>

#include "data/number_text.h"

namespace velotrak {

// One ride, its seven fields in their fixed order.
struct RideRecord {
  std::string date;
  Single max_speed = 0.0f;
  Single odometer = 0.0f;
  Single trip_distance = 0.0f;
  Single average_speed = 0.0f;
  Single total_time = 0.0f;
  std::string comments;
  friend bool operator==(const RideRecord&, const RideRecord&) = default;
};

}  // namespace velotrak
