/*
 * Formats figures as text with their units. Numbers go through fixed(), whose std::to_chars takes
 * no notice of the locale, so the decimal point stays a point. Distances and speeds are printed as
 * given; climbs come in metres and are converted first.
 */
#include "tools/reports/figure_text.h"

#include <charconv>
#include <cmath>

namespace velotrak {

namespace {

constexpr double kMetresPerFoot = 0.3048;

std::string fixed(double value, int decimals) {
  char text[400];  // room for the largest double in fixed notation
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "";
  std::string out(text, end);
  // No "-0.00" for a value that rounds to zero.
  if (out.starts_with('-') && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

}  // namespace

std::string_view distance_unit(Units units) { return units == Units::km ? "km" : "mi"; }
std::string_view speed_unit(Units units) { return units == Units::km ? "km/h" : "mph"; }
std::string_view climb_unit(Units units) { return units == Units::km ? "m" : "ft"; }

std::string distance_text(double distance, Units units) {
  return fixed(distance, 2) + " " + std::string(distance_unit(units));
}

std::string whole_distance_text(double distance, Units units) {
  // Rounded before formatting because std::round takes a half away from zero: 2.5 gives "3", where
  // formatting alone would give "2".
  return fixed(std::round(distance), 0) + " " + std::string(distance_unit(units));
}

std::string speed_text(double speed, Units units) {
  return fixed(speed, 1) + " " + std::string(speed_unit(units));
}

std::string hours_minutes(double hours) {
  // NaN or an infinity would make the cast to int below undefined.
  if (!std::isfinite(hours)) return "-";
  const bool negative = hours < 0;
  // Rounded to minutes before the split, so that 60 cannot show as the minutes: 1.9999 hours is
  // 119.994 minutes, rounds to 120 and gives "2:00".
  const double minutes = std::round(std::fabs(hours) * 60.0);
  const double whole_hours = std::floor(minutes / 60.0);
  const int rest = static_cast<int>(minutes - whole_hours * 60.0);
  // The sign depends on the rounded minutes: -0.001 hours rounds to 0 and shows as "0:00".
  std::string text = negative && minutes > 0 ? "-" : "";
  text += fixed(whole_hours, 0);
  text += ':';
  if (rest < 10) text += '0';
  text += std::to_string(rest);
  return text;
}

double climb_in_units(double metres, Units units) {
  // 650 metres is 650 / 0.3048, about 2132.5 feet, which climb_text() shows as "2133 ft".
  return units == Units::km ? metres : metres / kMetresPerFoot;
}

std::string climb_text(double metres, Units units) {
  return fixed(std::round(climb_in_units(metres, units)), 0) + " " + std::string(climb_unit(units));
}

}  // namespace velotrak
