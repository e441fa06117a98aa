#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velotrak {

// A day of the (proleptic Gregorian) calendar, years 1 to 9999.
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

// The year and week of a date by ISO 8601: weeks start on Monday, and week 1
// is the week that holds the year's first Thursday, so the first or last
// days of a calendar year may belong to the neighbouring week year.
struct IsoWeek {
  int year = 0;
  int week = 0;  // 1-53
  friend auto operator<=>(const IsoWeek&, const IsoWeek&) = default;
};

// Reads a ride's free-text date. The forms read, with blanks (spaces, tabs)
// around the date ignored and leading zeros optional in month and day:
//   M-D-YY  M-D-YYYY  M/D/YY  M/D/YYYY  M.D.YY  YYYY-MM-DD
// M and D have one or two digits, YY two and YYYY four. Two-digit years
// 69-99 are 1969-1999, 00-68 are 2000-2068. Anything else (another form,
// mixed separators, text before or after the date, a day its month does not
// have, year 0000) is not a date: nothing.
std::optional<CalendarDate> read_ride_date(std::string_view text);

// The ISO week that `date` lies in.
IsoWeek iso_week(CalendarDate date);

// Days since 1970-01-01 (negative before it): consecutive days have
// consecutive numbers, so it orders dates and measures spans between them.
std::int64_t day_number(CalendarDate date);

// The date of a day number: date_of_day(day_number(d)) == d for every date
// of years 1 to 9999.
CalendarDate date_of_day(std::int64_t number);

// The date as MM-DD-YYYY (two-digit month and day, four-digit year), the
// form in which the program shows today's date.
std::string date_text(CalendarDate date);

// The date as YYYY-MM-DD (ISO 8601), the form of every date that the
// reports and exports write.
std::string iso_date_text(CalendarDate date);

}  // namespace velotrak
