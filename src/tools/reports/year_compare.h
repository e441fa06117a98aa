#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "tools/reports/daily_log.h"
#include "tools/rider_settings.h"

namespace velotrak {

// The same days of several years: `from` to `to` of the latest year and of
// each year before it.
struct WindowYear {
  int year = 0;
  CalendarDate from;
  CalendarDate to;
  std::uint64_t rides = 0;
  double distance = 0.0;
  double time = 0.0;
};

// The days of `window_from` to `window_to` (one year's, in order) in each
// year from `window_from.year` back to `first_year`, latest first. 29
// February stands for 28 February in a year without it.
std::vector<WindowYear> window_years(const std::vector<RideDay>& days, CalendarDate window_from,
                                     CalendarDate window_to, int first_year);

// The change from `before` to `now` in whole percent, rounded; nothing when
// `before` is not above 0.
std::optional<long long> change_percent(double now, double before);

// One month of a year's figures beside the month of the year before.
struct MonthSide {
  std::uint64_t rides = 0;
  double distance = 0.0;
  bool projected = false;  // a month still to come: the year's pace, not rides
  bool to_date = false;    // the current month: through today, then the pace
  bool logged = true;      // false in a year before the first dated ride: no figures
};
struct MonthComparison {
  int month = 0;  // 1-12
  MonthSide year;
  MonthSide before;
};

// Each month of `year` beside the same month of the year before. In the
// current year (that of `today`) the months still to come are the pace of
// the year so far (its distance a day) times their days, marked projected,
// and the current month is its rides with the rest of its days at the pace
// (so that the months add up to where the pace ends on 31 December). A
// year before the first of `days` (or any year when there is none) is not
// logged: its months are shown as "-", not as 0.
std::vector<MonthComparison> month_comparison(const std::vector<RideDay>& days, int year,
                                              CalendarDate today);

// The window in words: "1 Jan - 4 Jan", "29 Feb".
std::string window_words(CalendarDate from, CalendarDate to);

// The text of the comparison of windows, for the terminal: the window and
// every year in a line ("1 Jan - 4 Jan: 2027 42 km in 1:48, 2026 61 km
// (-31%), 2025 12 km (+250%)"), then a table of the years. Lines end in LF.
void append_window_comparison(std::string& out, const std::vector<WindowYear>& years, Units units);

// The text of the months of a year beside those of the year before, with
// the change, the projected months marked "~" and the current one "*".
void append_month_comparison(std::string& out, const std::vector<MonthComparison>& months,
                             int year, Units units);

}  // namespace velotrak
