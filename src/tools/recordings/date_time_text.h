#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velotrak {

// Reads XML Schema dateTime texts (2026-06-12T07:30:05.250+02:00) as
// seconds since 1970-01-01 00:00:00 UTC: fractional seconds optional, a zone
// of Z, +hh:mm or -hh:mm, none meaning UTC; surrounding white space is
// allowed. A day that does not exist (February 30) is refused. A leap
// second (second 60, of minute 59 only) counts as second 59 of its minute. The start of
// the day is kept for the next text, since a recording's points mostly share
// their day.
class DateTimeReader {
 public:
  // Nothing for a text that is no such time or names no real day.
  std::optional<double> read(std::string_view text);

 private:
  char day_[10] = {};  // the YYYY-MM-DD of the day kept
  bool have_day_ = false;
  double day_start_ = 0.0;
};

}  // namespace velotrak
