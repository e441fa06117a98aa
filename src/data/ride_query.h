#pragma once

#include <cstddef>
#include <string_view>

#include "data/number_text.h"
#include "data/ride_format.h"
#include "data/ride_record.h"

namespace velotrak {

// The field a search compares: its place in kRideFields.
enum class RideField : std::size_t {
  date,
  max_speed,
  odometer,
  trip_distance,
  average_speed,
  total_time,
};

// What a search looks for: a date equal byte for byte, or a number field
// whose Single equals the value exactly.
struct RideQuery {
  RideField field = RideField::date;
  std::string_view date;  // for RideField::date
  Single value = 0.0f;    // for the number fields

  bool matches(const RideRecord& ride) const {
    const RecordField& compared = kRideFields[static_cast<std::size_t>(field)];
    return compared.is_text() ? ride.*compared.text == date : ride.*compared.number == value;
  }
};

// Each RideField stands at its field's place in the table.
constexpr bool is_number_at(RideField field, Single RideRecord::*number) {
  return kRideFields[static_cast<std::size_t>(field)].number == number;
}
static_assert(kRideFields[static_cast<std::size_t>(RideField::date)].text == &RideRecord::date &&
              is_number_at(RideField::max_speed, &RideRecord::max_speed) &&
              is_number_at(RideField::odometer, &RideRecord::odometer) &&
              is_number_at(RideField::trip_distance, &RideRecord::trip_distance) &&
              is_number_at(RideField::average_speed, &RideRecord::average_speed) &&
              is_number_at(RideField::total_time, &RideRecord::total_time));

}  // namespace velotrak
