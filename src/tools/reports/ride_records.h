#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/calendar.h"
#include "tools/reports/daily_log.h"
#include "tools/reports/ride_set.h"
#include "tools/rider_settings.h"

namespace velotrak {

// A record: its figure, its date and the ride to look at when it seems
// wrong. A ride's record names that ride; a day's, week's, month's or
// year's names its first day and the longest ride in it.
struct LogRecord {
  double value = 0.0;                // in the log's units: distance, hours, speed, metres
  std::optional<CalendarDate> date;  // nothing for a ride whose date cannot be read
  RidePlace place;
};

// Days (or weeks) in a row with a ride: the first and the last day (or the
// first days of the first and the last week), and the place of the longest
// ride of the first day.
struct RideStreak {
  int length = 0;  // 0: no streak
  CalendarDate first;
  CalendarDate last;
  RidePlace place;
};

// The Eddington number: the largest E such that on at least E days the
// day's distance (its rides summed) was at least E; and how many more days
// of at least E+1 the next number needs.
struct EddingtonNumber {
  int number = 0;
  int days_for_next = 1;
};

// The records of the selected rides. A record that no ride has (no climb
// tag, no ride of 20 km) is nothing; of rides that share a record the
// first read holds it, of days and periods the earliest.
struct RideRecords {
  std::uint64_t rides = 0;
  std::optional<LogRecord> longest_ride;     // distance
  std::optional<LogRecord> longest_time;     // hours
  std::optional<LogRecord> fastest_average;  // of rides of at least kFastestMinimum
  std::optional<LogRecord> highest_max_speed;
  std::optional<LogRecord> most_climbing;  // metres
  std::optional<LogRecord> biggest_day;
  std::optional<LogRecord> biggest_week;  // weeks by the week-start setting
  std::optional<LogRecord> biggest_month;
  std::optional<LogRecord> biggest_year;
  RideStreak longest_day_streak;
  RideStreak longest_week_streak;
  // The streaks that still go on: the last day with a ride is today or
  // yesterday (the last week this week or the one before).
  RideStreak current_day_streak;
  RideStreak current_week_streak;
  EddingtonNumber eddington;        // in the log's unit
  EddingtonNumber eddington_other;  // in the other one (mi for a log in km)
};

// The shortest ride whose average speed counts for the fastest average: 20
// km, or 12 mi for a log in miles.
double fastest_average_minimum(Units units);

// Gathers what the records need, one ride at a time: the ride records as
// the rides pass and the distance of each day (a DailyLog), so memory stays
// one entry per day whatever the number of rides.
class RecordKeeper {
 public:
  explicit RecordKeeper(Units units = Units::km) : units_(units) {}

  void add(const LoggedRide& ride);

  const DailyLog& days() const { return days_; }
  // The records, the current streaks as of `today`, weeks starting on
  // `week_start`.
  RideRecords records(CalendarDate today, WeekStart week_start) const;

 private:
  Units units_;
  DailyLog days_;
  RideRecords rides_;
};

// The Eddington number of day distances (any order), in their unit.
EddingtonNumber eddington_number(const std::vector<double>& day_distances);

// The streaks of `days` (earliest first): days in a row and weeks in a row
// with a ride; `longest` the first of the longest, `current` the one that
// reaches today or yesterday (this week or the week before), else none.
struct StreakPair {
  RideStreak longest;
  RideStreak current;
};
StreakPair day_streaks(const std::vector<RideDay>& days, const DailyLog& log, CalendarDate today);
StreakPair week_streaks(const std::vector<RideDay>& days, const DailyLog& log, CalendarDate today,
                        WeekStart week_start);

}  // namespace velotrak
