#include "tools/reports/ride_date.h"

#include <chrono>
#include <cstddef>

namespace velotrak {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One group of digits of a date: its value and how many digits it has.
struct DigitGroup {
  int value = 0;
  int length = 0;
};

// Takes the digits at `p` (at most 5, more than any form has), moving `p`
// past them.
DigitGroup take_digits(const char*& p, const char* last) {
  DigitGroup group;
  for (; p != last && group.length < 5; ++p, ++group.length) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (digit > 9) break;
    group.value = group.value * 10 + static_cast<int>(digit);
  }
  return group;
}

std::chrono::year_month_day to_chrono(CalendarDate date) {
  return std::chrono::year_month_day{std::chrono::year{date.year},
                                     std::chrono::month{static_cast<unsigned>(date.month)},
                                     std::chrono::day{static_cast<unsigned>(date.day)}};
}

std::optional<CalendarDate> checked(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(year, month)) {
    return std::nullopt;
  }
  return CalendarDate{year, month, day};
}

}  // namespace

std::optional<CalendarDate> read_ride_date(std::string_view text, DateOrder order) {
  const char* p = text.data();
  const char* last = p + text.size();
  while (p != last && is_blank(*p)) ++p;
  while (last != p && is_blank(last[-1])) --last;

  // Three digit groups joined by one separator used twice, and nothing else.
  const DigitGroup a = take_digits(p, last);
  if (a.length == 0 || p == last) return std::nullopt;
  const char separator = *p++;
  const DigitGroup b = take_digits(p, last);
  if (b.length == 0 || p == last || *p++ != separator) return std::nullopt;
  const DigitGroup c = take_digits(p, last);
  if (c.length == 0 || p != last) return std::nullopt;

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
