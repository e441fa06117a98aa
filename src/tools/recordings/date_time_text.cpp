#include "tools/recordings/date_time_text.h"

#include <time.h>

#include <cstring>

namespace velotrak {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int two_digits(std::string_view text, std::size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// The shape YYYY-MM-DDThh:mm:ss, digit for digit.
bool has_date_time_shape(std::string_view text) {
  static constexpr char shape[] = "dddd-dd-ddTdd:dd:dd";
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

  // The calendar day through the C library, checked by reading it back so
  // that a day such as February 30 is refused rather than moved on.
  const std::string_view day = text.substr(0, 10);
  if (day != day_) {
    char day_text[11];
    std::memcpy(day_text, day.data(), 10);
    day_text[10] = '\0';
    struct tm fields {};
    const char* end = strptime(day_text, "%Y-%m-%d", &fields);
    if (end == nullptr || *end != '\0') return std::nullopt;
    const int year = fields.tm_year, month = fields.tm_mon, mday = fields.tm_mday;
    fields.tm_hour = fields.tm_min = fields.tm_sec = 0;
    fields.tm_isdst = 0;
    const time_t start = timegm(&fields);
    struct tm check {};
    if (gmtime_r(&start, &check) == nullptr || check.tm_year != year || check.tm_mon != month ||
        check.tm_mday != mday) {
      return std::nullopt;
    }
    day_.assign(day);
    day_start_ = static_cast<double>(start);
  }

  const int hour = two_digits(text, 11), minute = two_digits(text, 14);
  const int second = two_digits(text, 17);
  if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
  double seconds = hour * 3600.0 + minute * 60.0 + second;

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
      const int zone_hours = two_digits(zone, 1), zone_minutes = two_digits(zone, 4);
      if (zone_hours > 14 || zone_minutes > 59) return std::nullopt;
      const double offset = zone_hours * 3600.0 + zone_minutes * 60.0;
      seconds += zone[0] == '+' ? -offset : offset;
    } else {
      return std::nullopt;
    }
  }
  return day_start_ + seconds;
}

}  // namespace velotrak
