#pragma once

#include <vector>

#include "base/calendar.h"
#include "tools/reports/html/year_report.h"
#include "tools/reports/ride_set.h"
#include "tools/reports/ride_totals.h"
#include "tools/rider_settings.h"

namespace velotrak {

// How many years before the report's year its progress chart shows.
inline constexpr int kYearsBefore = 5;

// Collects the figures of the year report from the selected rides, fed one
// at a time. Memory stays the same for any number of rides: the totals per
// month of two years and the distance per day of six.
class YearFigures {
 public:
  YearFigures(int year, const RiderSettings& settings);

  void add(const LoggedRide& ride);

  // The report of the rides added: `selection` and `reading` say what was
  // read, `today` where the current year's line ends.
  YearReport report(const RideSelection& selection, const SelectionReading& reading,
                    CalendarDate today) const;

 private:
  int year_;
  RiderSettings settings_;
  RideTotals this_year_;
  RideTotals year_before_;
  // The distance per day of the report's year and the kYearsBefore before
  // it, earliest first.
  std::vector<YearDays> days_;
  std::vector<bool> ridden_;  // whether each of those years has a ride
};

}  // namespace velotrak
