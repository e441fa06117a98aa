/*
 * Turns a date and time text into seconds since 1970 in two stages: a fixed head of 19 characters,
 * then an optional fraction and zone. The head's shape is checked before a digit of it is
 * converted, because the conversion itself checks nothing. The reader keeps the start of the last
 * day it accepted, so a text with the same ten date characters skips the calendar work.
 */
#include "tools/recordings/date_time_text.h"

#include <algorithm>
#include <chrono>

#include "base/calendar.h"

namespace velotrak {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The caller must have made sure that these characters exist and are digits.
int digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) value = value * 10 + (text[at + i] - '0');
  return value;
}

// The shape YYYY-MM-DDThh:mm:ss, digit for digit.
bool has_date_time_shape(std::string_view text) {
  static constexpr char shape[] = "dddd-dd-ddTdd:dd:dd";
  // The size of the array counts its closing NUL, hence the 1 taken off; a longer text passes, and
  // read() judges the rest.
  if (text.size() < sizeof shape - 1) return false;
  for (std::size_t i = 0; i + 1 < sizeof shape; ++i) {
    if (shape[i] == 'd' ? !is_digit(text[i]) : text[i] != shape[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<double> DateTimeReader::read(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (!has_date_time_shape(text)) return std::nullopt;

  // A day is kept only once the calendar has accepted it, so a match needs no second check, and a
  // refused date leaves the earlier day in place.
  if (!have_day_ || !std::equal(day_, day_ + 10, text.begin())) {
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok()) return std::nullopt;
    std::copy_n(text.begin(), 10, day_);
    have_day_ = true;
    day_start_ = static_cast<double>(day_number({year, month, day})) * 86400.0;
  }

  const int hour = digits(text, 11, 2), minute = digits(text, 14, 2);
  const int second = digits(text, 17, 2);
  if (hour > 23 || minute > 59 || second > 60 || (second == 60 && minute != 59)) {
    return std::nullopt;
  }
  // A leap second (23:59:60) belongs to the day it ends: it counts as the
  // second before, so the time never reaches the next day.
  double seconds = hour * 3600.0 + minute * 60.0 + std::min(second, 59);

  std::size_t at = 19;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const std::size_t digits_start = at;
    double scale = 0.1;
    while (at < text.size() && is_digit(text[at])) {
      seconds += (text[at] - '0') * scale;
      scale *= 0.1;
      ++at;
    }
    if (at == digits_start) return std::nullopt;
  }
  if (at < text.size()) {
    const std::string_view zone = text.substr(at);
    if (zone == "Z") {
      // UTC
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && is_digit(zone[1]) &&
               is_digit(zone[2]) && zone[3] == ':' && is_digit(zone[4]) && is_digit(zone[5])) {
      const int zone_hours = digits(zone, 1, 2), zone_minutes = digits(zone, 4, 2);
      if (zone_hours > 14 || zone_minutes > 59) return std::nullopt;
      const double offset = zone_hours * 3600.0 + zone_minutes * 60.0;
      // Local time ahead of UTC is moved back: 01:00:00+02:00 gives 3600 - 7200 = -3600, an hour
      // before the written day starts.
      seconds += zone[0] == '+' ? -offset : offset;
    } else {
      return std::nullopt;
    }
  }
  return day_start_ + seconds;
}

}  // namespace velotrak
