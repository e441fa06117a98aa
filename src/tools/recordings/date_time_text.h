#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velotrak {

// Reads XML Schema dateTime texts (2026-06-12T07:30:05.250+02:00) as
// seconds since 1970-01-01 00:00:00 UTC: fractional seconds optional, a zone
// of Z, +hh:mm or -hh:mm, none meaning UTC; surrounding white space is
// allowed. The calendar is left to the C library (strptime, timegm), which is
// asked once per day seen, since a recording's points mostly share theirs.
class DateTimeReader {
 public:
  // Nothing for a text that is no such time or names no real day.
  std::optional<double> read(std::string_view text);

 private:
  std::string day_;  // the YYYY-MM-DD of the day cached
  double day_start_ = 0.0;
};

}  // namespace velotrak
