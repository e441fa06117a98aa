#pragma once

#include <string>
#include <string_view>

#include "tools/rider_settings.h"

namespace velotrak {

// The texts of figures in the subcommands' text output, each with its unit.
// (CSV and JSON keep plain numbers.)

std::string_view distance_unit(Units units);  // "km", "mi"
std::string_view speed_unit(Units units);     // "km/h", "mph"
std::string_view climb_unit(Units units);     // "m", "ft"

// "6636.24 km": two decimals.
std::string distance_text(double distance, Units units);
// "6636 km": rounded to the whole unit, for charts and summaries.
std::string whole_distance_text(double distance, Units units);
// "25.3 km/h": one decimal.
std::string speed_text(double speed, Units units);
// Hours as hours and minutes, rounded to the minute: "287:21", "0:05".
std::string hours_minutes(double hours);
// Metres as the log's height unit, rounded: "650 m", "2133 ft".
std::string climb_text(double metres, Units units);
// Metres in the log's height unit (feet under miles).
double climb_in_units(double metres, Units units);

}  // namespace velotrak
