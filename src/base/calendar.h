#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace velotrak {

// A day of the (proleptic Gregorian) calendar, years 1 to 9999.
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

// The leap years of the Gregorian calendar, and the days of a year and of
// a month (1-12) of it.
bool is_leap_year(int year);
int days_in_year(int year);
int days_in_month(int year, int month);

// Days since 1970-01-01 (negative before it): consecutive days have
// consecutive numbers, so it orders dates and measures spans between them.
std::int64_t day_number(CalendarDate date);
// The date of a day number: the inverse of day_number.
CalendarDate date_of_day_number(std::int64_t days);

// The date as MM-DD-YYYY, the form in which the program writes dates
// (today's on the screen, an imported ride's in the data file): two-digit
// month and day, the year with at least four digits.
std::string date_text(CalendarDate date);
// The date as YYYY-MM-DD (ISO 8601), the form of the subcommands' output.
std::string iso_date_text(CalendarDate date);

}  // namespace velotrak
