#pragma once

#include <string_view>

#include "data/number_text.h"
#include "data/ride_record.h"

namespace velotrak {

// The field a search compares, in the order of a record.
enum class RideField { date, max_speed, odometer, trip_distance, average_speed, total_time };

// What a search looks for: a date equal byte for byte, or a number field
// whose Single equals the value exactly.
struct RideQuery {
  RideField field = RideField::date;
  std::string_view date;  // for RideField::date
  Single value = 0.0f;    // for the number fields

  bool matches(const RideRecord& ride) const {
    switch (field) {
      case RideField::date: return ride.date == date;
      case RideField::max_speed: return ride.max_speed == value;
      case RideField::odometer: return ride.odometer == value;
      case RideField::trip_distance: return ride.trip_distance == value;
      case RideField::average_speed: return ride.average_speed == value;
      case RideField::total_time: return ride.total_time == value;
    }
    return false;
  }
};

}  // namespace velotrak
