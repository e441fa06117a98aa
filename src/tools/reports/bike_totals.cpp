/*
 * Gathers rides fed one at a time into figures per bike and one overall total. A ride finds or
 * creates its bike by the name in lower case, replaces the odometer unless it is earlier than the
 * bike's last ride, and then counts in both sets of figures.
 */
#include "tools/reports/bike_totals.h"

namespace velotrak {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Whether a ride of `date` comes after the bike's last ride.
bool is_later(const BikeFigures& bike, const std::optional<CalendarDate>& date) {
  if (bike.figures.rides == 0 || !bike.last_date) return true;
  return date && !(*date < *bike.last_date);
}

}  // namespace

BikeFigures& BikeTotals::bike_of(std::string_view name) {
  if (last_ < bikes_.size() && same_name(bikes_[last_].bike, name)) return bikes_[last_];
  std::string key(name);
  for (char& c : key) c = lower(c);
  const auto [place, added] = places_.try_emplace(std::move(key), bikes_.size());
  // The map has just stored this entry's index, so the push must follow at once; the name keeps
  // its first spelling.
  if (added) bikes_.push_back(BikeFigures{std::string(name), {}, 0.0f, std::nullopt});
  last_ = place->second;
  return bikes_[last_];
}

void BikeTotals::add(const LoggedRide& ride) {
  BikeFigures& bike = bike_of(ride.bike);
  if (is_later(bike, ride.date)) {
    bike.odometer = ride.ride.odometer;
    // An undated ride leaves last_date as it was; while that is empty, the next ride takes over
    // the odometer whatever its date.
    if (ride.date) bike.last_date = ride.date;
  }
  bike.figures.add(ride.ride, ride.climb_m);
  totals_.add(ride.ride, ride.climb_m);
}

}  // namespace velotrak
