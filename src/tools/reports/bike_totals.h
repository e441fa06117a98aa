#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/reports/ride_set.h"
#include "tools/reports/ride_totals.h"

namespace velotrak {

// One bike's figures: its name as first met, its rides' figures and the
// odometer of its last ride (the latest by date; of rides on the same day
// or undated, the one read last; a dated ride is later than an undated).
struct BikeFigures {
  std::string bike;
  RideFigures figures;
  Single odometer = 0.0f;  // meaningful once figures.rides > 0
  std::optional<CalendarDate> last_date;
};

// Accumulates the figures per bike of rides fed one at a time (the bike of
// a ride: its bike: tag, else its file's name; names matched without regard
// to case). Memory stays constant apart from one entry per bike.
class BikeTotals {
 public:
  void add(const LoggedRide& ride);

  // The bikes in the order they were first met.
  const std::vector<BikeFigures>& bikes() const { return bikes_; }
  const RideFigures& totals() const { return totals_; }

 private:
  BikeFigures& bike_of(std::string_view name);

  std::vector<BikeFigures> bikes_;
  // The place in bikes_ by the name in lower case.
  std::unordered_map<std::string, std::size_t> places_;
  RideFigures totals_;
  // The bike of the last ride: the rides of a bike mostly follow each other.
  std::size_t last_ = 0;
};

}  // namespace velotrak
