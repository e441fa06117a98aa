/*
 * Does Gregorian date arithmetic on std::chrono's day count and writes dates as zero-padded text.
 * Both conversions between a date and its day number go through sys_days, and both text forms
 * share one padding helper. Dates are not checked here, so month and day must already be in range.
 */
#include "base/calendar.h"

#include <chrono>

namespace velotrak {

namespace {

std::chrono::year_month_day to_chrono(CalendarDate date) {
  return std::chrono::year_month_day{std::chrono::year{date.year},
                                     std::chrono::month{static_cast<unsigned>(date.month)},
                                     std::chrono::day{static_cast<unsigned>(date.day)}};
}

// Pads on the left but never cuts: 7 at width 2 gives "07", 12345 at width 4 stays whole.
void append_padded(std::string& out, int value, int width) {
  std::string digits = std::to_string(value);
  if (digits.size() < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  }
  out += digits;
}

}  // namespace

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_year(int year) { return is_leap_year(year) ? 366 : 365; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Leap Februaries leave here because the table holds 28; `month` indexes it unchecked.
  if (month == 2 && is_leap_year(year)) return 29;
  return kDays[month - 1];
}

// A day past the month's end runs on: 2023-02-30 gets the number of 2023-03-02.
std::int64_t day_number(CalendarDate date) {
  return std::chrono::sys_days{to_chrono(date)}.time_since_epoch().count();
}

CalendarDate date_of_day_number(std::int64_t days) {
  const std::chrono::year_month_day date{
      std::chrono::sys_days{std::chrono::days{static_cast<int>(days)}}};
  return CalendarDate{static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
                      static_cast<int>(unsigned{date.day()})};
}

std::string date_text(CalendarDate date) {
  std::string out;
  append_padded(out, date.month, 2);
  out += '-';
  append_padded(out, date.day, 2);
  out += '-';
  append_padded(out, date.year, 4);
  return out;
}

std::string iso_date_text(CalendarDate date) {
  std::string out;
  append_padded(out, date.year, 4);
  out += '-';
  append_padded(out, date.month, 2);
  out += '-';
  append_padded(out, date.day, 2);
  return out;
}

}  // namespace velotrak
