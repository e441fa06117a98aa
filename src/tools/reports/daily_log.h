#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/calendar.h"
#include "tools/reports/ride_set.h"
#include "tools/rider_settings.h"

namespace velotrak {

// Where a ride stands in the files of a selection: the file as named on the
// command line and the line, counted from 1, in the form editors jump to.
struct RidePlace {
  std::string file;
  std::uint64_t line = 0;
};

// One day with a ride: the sums of its rides and the place of its longest
// ride (the first read of the longest), which a record of a day, a week or
// a month names so that it can be found and mended.
struct RideDay {
  std::int64_t day = 0;  // day_number of the date
  std::uint32_t rides = 0;
  double distance = 0.0;  // in the log's units
  double time = 0.0;      // hours
  double longest = -1.0;  // the distance of the longest ride, for its place
  std::size_t file_index = 0;
  std::uint64_t line = 0;
};

// The dated rides of a selection summed day by day, what the records, the
// progress through the year, the calendar and the comparison of years are
// computed from. Memory is one entry per day with a ride, whatever the
// number of rides; rides in date order cost no search.
class DailyLog {
 public:
  // Adds a ride; an undated one is left out of the days.
  void add(const LoggedRide& ride);

  // The days with a ride, earliest first.
  std::vector<RideDay> days() const;
  // The place of a day's longest ride.
  RidePlace place(const RideDay& day) const;
  // The file of an index of LoggedRide::file_index, as named.
  const std::string& file_name(std::size_t index) const;
  void note_file(std::size_t index, std::string_view file);

 private:
  std::map<std::int64_t, RideDay> days_;
  RideDay* last_ = nullptr;
  std::vector<std::string> files_;
};

// The weekday of a day number, counted from the week's first day by the
// rider's setting: 0 for a Monday (or a Sunday) through 6.
int weekday_index(std::int64_t day, WeekStart start);
// The day number of the first day of the week that `day` falls in.
std::int64_t week_first_day(std::int64_t day, WeekStart start);

// The month's name in three letters: "Jan" for 1 to "Dec" for 12.
std::string_view month_abbreviation(int month);
// The day of the year, from 1 for 1 January.
int day_of_year(CalendarDate date);

}  // namespace velotrak
