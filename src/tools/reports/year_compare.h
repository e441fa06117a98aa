#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "tools/reports/daily_log.h"
#include "tools/reports/ride_set.h"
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

// The months added up: the distances of the year and of the year before,
// the year's total projected when a month of it is, to_date when a month
// of it is (the pace is in it either way). Its month is 0.
MonthComparison month_total(const std::vector<MonthComparison>& months);

// The window in words: "1 Jan - 4 Jan", "29 Feb".
std::string window_words(CalendarDate from, CalendarDate to);

// The text of the comparison of windows, for the terminal: the window and
// every year in a line ("1 Jan - 4 Jan: 2027 42 km in 1:48, 2026 61 km
// (-31%), 2025 12 km (+250%)"), then a table of the years. Lines end in LF.
void append_window_comparison(std::string& out, const std::vector<WindowYear>& years, Units units);

// The text of the months of a year beside those of the year before, with
// the change, the projected months marked "~" and the current one "*".
void append_month_comparison(std::string& out, const std::vector<MonthComparison>& months, int year,
                             Units units);

// The same comparisons for programs. CSV keeps plain numbers in the log's
// units (distance with two decimals, time in decimal hours) and the change
// in whole percent, empty when there is none; lines end in CR LF. JSON is
// one object: the members of append_json_head (the units once), then the
// rows, a missing change null.
//
// The windows: the header year,from,to,rides,distance,time,change_percent,
// a line per year, latest first (its change empty: it is what the others
// are measured against); in JSON "years", objects with the same members.
void append_window_csv(std::string& out, const std::vector<WindowYear>& years);
void append_window_json(std::string& out, const std::vector<WindowYear>& years,
                        const RideSelection& selection, Units units);

// The months: the header month,rides,distance,projected,to_date,
// rides_before,distance_before,change_percent, a line per month (YYYY-MM of
// the year) and the line "total"; projected and to_date are true or false
// (a projected month's distance is the pace, its rides 0). In JSON "year",
// "months" (objects with the same members) and "total" (the same without
// month).
void append_month_csv(std::string& out, const std::vector<MonthComparison>& months, int year);
void append_month_json(std::string& out, const std::vector<MonthComparison>& months, int year,
                       const RideSelection& selection, Units units);

}  // namespace velotrak
