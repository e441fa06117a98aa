#pragma once

#include "base/calendar.h"
#include "tools/reports/bike_totals.h"
#include "tools/reports/html/year_report.h"
#include "tools/reports/ride_records.h"
#include "tools/reports/ride_set.h"
#include "tools/reports/ride_totals.h"
#include "tools/rider_settings.h"

namespace velotrak {

// How many years before the report's year its progress chart shows.
inline constexpr int kYearsBefore = 5;

// Collects the figures of the year report from the selected rides, fed one
// at a time: the totals per month of the year and the year before and per
// bike (as stats counts them) and the records of the year and of all time
// (as records keeps them, with the rides summed day by day). Memory is one
// entry per day with a ride, whatever the number of rides.
class YearFigures {
 public:
  YearFigures(int year, const RiderSettings& settings);

  void add(const LoggedRide& ride);

  // The report of the rides added: `selection` and `reading` say what was
  // read; the current streaks and the current year's progress end `today`.
  YearReport report(const RideSelection& selection, const SelectionReading& reading,
                    CalendarDate today) const;

 private:
  int year_;
  RiderSettings settings_;
  RideTotals this_year_;
  RideTotals year_before_;
  RecordKeeper all_time_;
  RecordKeeper year_records_;
  BikeTotals year_bikes_;
};

}  // namespace velotrak
