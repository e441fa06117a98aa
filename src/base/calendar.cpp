/*
 * Converts dates to and from a count of days and writes them as text. Both conversions go through
 * the chrono library's sys_days, which handles month lengths and leap years. The two text forms
 * share one padding helper and differ only in field order.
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

// Pads but never cuts: 7 at width 2 gives 07, 12 stays 12.
void append_padded(std::string& out, int value, int width) {
  std::string digits = std::to_string(value);
  if (digits.size() < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  }
  out += digits;
}

}  // namespace

std::int64_t day_number(CalendarDate date) {
  return std::chrono::sys_days{to_chrono(date)}.time_since_epoch().count();
}

CalendarDate date_of_day_number(std::int64_t days) {
  // The cast to int loses nothing for years 1 to 9999, whose day numbers run from -719162 to
  // 2932896.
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
