#pragma once

#include <string>
#include <vector>

#include "tools/reports/chart_terminal.h"
#include "tools/reports/daily_log.h"
#include "tools/reports/ride_records.h"
#include "tools/rider_settings.h"

namespace velotrak {

// What `velotrak calendar` draws: one year's days and the week streak.
struct CalendarChart {
  std::string head;  // what was counted (printable, UTF-8)
  int year = 0;
  std::vector<RideDay> days;  // earliest first; the days of other years are passed over
  CalendarDate today;         // the days after it are not shaded
  WeekStart week_start = WeekStart::monday;
  Units units = Units::km;
  RideStreak current_week_streak;
  RideStreak longest_week_streak;
};

// The step of the shades of a year's days from the distances of its days
// with a ride: a third of a day that few days reach (the tenth biggest of a
// hundred ride days), so that one long tour does not leave every other day
// in the lowest shade.
double shade_step(std::vector<double> ride_days);

// The shade of a day, 0 (no ride) to 4, by the steps of `step`: under one
// step 1, under two 2, under three 3, else 4.
int day_shade(double distance, double step);

// The year as a column a week (53, or 54 when the year touches two extra
// weeks) and a row a weekday, the months named above, the week streak
// beside, the legend of the five shades in the unit and the months' totals
// below: within 80 columns. Shades by glyph (░▒▓█, or .-+*# in ASCII) and,
// where the terminal has colour, by colour too. Lines end in LF.
void append_calendar(std::string& out, const CalendarChart& chart, const ChartTerminal& terminal);

}  // namespace velotrak
