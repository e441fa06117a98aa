#include "tools/reports/ride_date.h"

#include <chrono>
#include <cstddef>

namespace velotrak {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One group of digits of a date: its value and how many digits it has.
struct DigitGroup {
  int value = 0;
  std::size_t length = 0;
};

// Takes the digits at `pos` (at most 5, more than any form has), moving
// `pos` past them.
DigitGroup take_digits(std::string_view text, std::size_t& pos) {
  DigitGroup group;
  while (pos < text.size() && is_digit(text[pos]) && group.length < 5) {
    group.value = group.value * 10 + (text[pos] - '0');
    ++group.length;
    ++pos;
  }
  return group;
}

std::chrono::year_month_day to_chrono(CalendarDate date) {
  return std::chrono::year_month_day{std::chrono::year{date.year},
                                     std::chrono::month{static_cast<unsigned>(date.month)},
                                     std::chrono::day{static_cast<unsigned>(date.day)}};
}

std::optional<CalendarDate> checked(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
    return std::nullopt;
  }
  const CalendarDate date{year, month, day};
  // year_month_day knows the month lengths and the leap years.
  if (!to_chrono(date).ok()) return std::nullopt;
  return date;
}

}  // namespace

std::optional<CalendarDate> read_ride_date(std::string_view text, DateOrder order) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && is_blank(text[first])) ++first;
  while (last > first && is_blank(text[last - 1])) --last;
  const std::string_view date = text.substr(first, last - first);

  // Three digit groups joined by one separator used twice, and nothing else.
  std::size_t pos = 0;
  const DigitGroup a = take_digits(date, pos);
  if (a.length == 0 || pos >= date.size()) return std::nullopt;
  const char separator = date[pos++];
  const DigitGroup b = take_digits(date, pos);
  if (b.length == 0 || pos >= date.size() || date[pos++] != separator) return std::nullopt;
  const DigitGroup c = take_digits(date, pos);
  if (c.length == 0 || pos != date.size()) return std::nullopt;

  if (separator == '-' && a.length == 4) {
    // YYYY-MM-DD (also YYYY-M-D).
    if (b.length > 2 || c.length > 2) return std::nullopt;
    return checked(a.value, b.value, c.value);
  }
  if (separator != '-' && separator != '/' && separator != '.') return std::nullopt;
  if (a.length > 2 || b.length > 2) return std::nullopt;
  int year = 0;
  if (c.length == 2) {
    year = c.value >= 69 ? 1900 + c.value : 2000 + c.value;
  } else if (c.length == 4 && separator != '.') {
    year = c.value;
  } else {
    return std::nullopt;
  }
  if (order == DateOrder::day_first) return checked(year, b.value, a.value);
  return checked(year, a.value, b.value);
}

IsoWeek iso_week(CalendarDate date) {
  using namespace std::chrono;
  const sys_days day{to_chrono(date)};
  // The week belongs to the year of its Thursday.
  const unsigned weekday_number = weekday{day}.iso_encoding();  // Monday 1 ... Sunday 7
  const sys_days thursday = day + days{4 - static_cast<int>(weekday_number)};
  const year week_year = year_month_day{thursday}.year();
  const sys_days first_day{week_year / January / 1};
  return IsoWeek{static_cast<int>(week_year),
                 static_cast<int>((thursday - first_day).count() / 7) + 1};
}

}  // namespace velotrak
