/*
 * Turns a recording's SI figures into a ride record in the rider's unit, and derives from records
 * an odometer, a key for matching and a report line. Numbers to be stored pass through rounded and
 * then single_of, which refuses what a Single cannot hold. chain_odometer adds to the trip
 * distance that ride_record_of has set, so it has to run after it.
 */
#include "tools/recordings/ride_from_track.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/cp437.h"

namespace velotrak {

namespace {

// %.2f, for any finite value.
std::string two_decimals(double value) {
  // The largest double has 309 digits before the point, so there is room for it with sign, point
  // and two decimals.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return std::string(text, result.ptr);
}

// DD-MM-YYYY: the date as date_text writes it, its day first.
std::string day_first_text(CalendarDate date) {
  const std::string month_first = date_text(date);  // MM-DD-YYYY...
  // Of "06-12-2026" this takes "12-", "06-" and "2026", the first two each with its hyphen.
  return month_first.substr(3, 3) + month_first.substr(0, 3) + month_first.substr(6);
}

constexpr double largest_single = std::numeric_limits<Single>::max();

// The Single of a value, when the data file's numbers hold it.
std::optional<Single> single_of(double value) {
  // Tested while still a double, since casting a value beyond the range of Single is undefined.
  if (!std::isfinite(value) || std::fabs(value) > largest_single) return std::nullopt;
  return static_cast<Single>(value);
}

}  // namespace

std::optional<DistanceUnit> parse_distance_unit(std::string_view text) {
  if (text == "km") return DistanceUnit::kilometres;
  if (text == "mi") return DistanceUnit::miles;
  return std::nullopt;
}

const char* unit_name(DistanceUnit unit) { return unit == DistanceUnit::miles ? "mi" : "km"; }

double metres_per_unit(DistanceUnit unit) {
  return unit == DistanceUnit::miles ? 1609.344 : 1000.0;
}

std::string_view base_name(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

double rounded(double value, double step) {
  // 1 / step is a whole number (100, 10): dividing by it is the correctly
  // rounded quotient, the double nearest to the decimal.
  const double per_unit = std::round(1.0 / step);
  // With step 0.01, 42.306 becomes 4230.6, then 4231, then 42.31.
  return std::round(value * per_unit) / per_unit;
}

std::optional<RideRecord> ride_record_of(const RecordedRide& figures, DistanceUnit unit,
                                         const LocalZone& zone, std::string comment,
                                         std::string& why, DateOrder order) {
  const double per_unit = metres_per_unit(unit);
  // Uses the unrounded distance and time, so that the rounding of trip and hours does not carry
  // over into the speed.
  const double average = figures.time_s > 0.0 ? figures.distance_m / figures.time_s : 0.0;
  const std::optional<Single> trip = single_of(rounded(figures.distance_m / per_unit, 0.01));
  const std::optional<Single> hours = single_of(rounded(figures.time_s / 3600.0, 0.01));
  const std::optional<Single> average_speed = single_of(rounded(average * 3600.0 / per_unit, 0.1));
  const std::optional<Single> max_speed =
      single_of(rounded(figures.max_speed * 3600.0 / per_unit, 0.1));
  if (!trip) {
    why = "distance out of range";
  } else if (!hours) {
    why = "time out of range";
  } else if (!average_speed || !max_speed) {
    why = "speed out of range";
  } else {
    RideRecord ride;
    const CalendarDate date = local_date(zone, figures.start_time);
    ride.date = order == DateOrder::day_first ? day_first_text(date) : date_text(date);
    ride.trip_distance = *trip;
    ride.total_time = *hours;
    ride.average_speed = *average_speed;
    ride.max_speed = *max_speed;
    ride.comments = std::move(comment);
    return ride;
  }
  return std::nullopt;
}

bool chain_odometer(RideRecord& ride, Single previous) {
  // The sum is made and rounded in double and narrowed only once; when it does not fit, the ride
  // is left unchanged.
  const std::optional<Single> odometer = single_of(
      rounded(static_cast<double>(previous) + static_cast<double>(ride.trip_distance), 0.01));
  if (!odometer) return false;
  ride.odometer = *odometer;
  return true;
}

std::string recording_key(const RideRecord& ride) {
  const auto as_typed = [](Single value, double step) {
    const std::optional<Single> kept = single_of(rounded(value, step));
    // A value that does not fit once rounded is written as it stands, so a key is still made.
    return file_form(kept.value_or(value));
  };
  // The line feeds keep neighbouring numbers apart: without them 1 and 23 would read like 12 and
  // 3.
  return ride.date + '\n' + as_typed(ride.trip_distance, 0.01) + '\n' +
         as_typed(ride.total_time, 0.01) + '\n' + as_typed(ride.max_speed, 0.1);
}

std::string ride_summary(const RideRecord& ride, DistanceUnit unit) {
  std::string line = ride.date;
  line += "  " + two_decimals(ride.trip_distance) + ' ' + unit_name(unit);
  line += "  " + two_decimals(ride.total_time) + " h";
  if (!ride.comments.empty()) {
    line += "  ";
    // The cast keeps bytes from 128 up from becoming negative where char is signed.
    for (const char byte : ride.comments) append_glyph_utf8(line, static_cast<unsigned char>(byte));
  }
  return line;
}

}  // namespace velotrak
