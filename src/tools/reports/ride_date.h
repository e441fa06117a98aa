#pragma once

#include <compare>
#include <optional>
#include <string_view>

#include "base/calendar.h"
#include "tools/rider_settings.h"

namespace velotrak {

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
// have, year 0000) is not a date: nothing. With DateOrder::day_first the
// forms of three groups read D before M (12.6.91 is 12 June); YYYY-MM-DD
// stays as it is.
std::optional<CalendarDate> read_ride_date(std::string_view text,
                                           DateOrder order = DateOrder::month_first);

// The ISO week that `date` lies in.
IsoWeek iso_week(CalendarDate date);

}  // namespace velotrak
