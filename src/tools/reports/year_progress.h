#pragma once

#include <optional>
#include <vector>

#include "base/calendar.h"
#include "tools/reports/daily_log.h"

namespace velotrak {

// The distance of a year added up day by day.
struct YearProgress {
  int year = 0;
  // through_day[i]: the distance from 1 January through day i+1 of the
  // year; every day of the year, but for the current year only through
  // today (the days to come are not known yet).
  std::vector<double> through_day;

  double total() const { return through_day.empty() ? 0.0 : through_day.back(); }
};

// The years from `last_year - count + 1` to `last_year`, earliest first,
// from the days of a DailyLog (earliest first); a year without a ride is
// all 0. Days after `today` are left out.
std::vector<YearProgress> year_progress(const std::vector<RideDay>& days, int last_year, int count,
                                        CalendarDate today);

// Where the year's pace leads: the distance through today, where the same
// distance a day ends on 31 December, and with a goal what it takes.
struct YearPace {
  double done = 0.0;
  int days_gone = 0;  // the days of the year through today
  int days_left = 0;  // the days after today
  double at_year_end = 0.0;
  std::optional<double> goal;
  // The distance a week that reaches the goal from tomorrow on (0 when it
  // is reached); nothing when no day is left.
  std::optional<double> per_week;
};

// The pace of `year` as of `today` (a year before today's: the whole year),
// with the goal in the log's units when there is one.
YearPace year_pace(const YearProgress& year, CalendarDate today, std::optional<double> goal);

}  // namespace velotrak
