/*
 * Finds the best rides, the biggest periods, the streaks and the Eddington numbers of a log.
 * RecordKeeper::add settles the records of single rides at once and also passes each ride to a
 * DailyLog. RecordKeeper::records then works out the rest from that log's days, which must come in
 * order of date, since periods and streaks are found by walking neighbouring days. Weeks, months
 * and years are all named by the day number of their first day, so one routine sums any period and
 * another counts both kinds of streak.
 */
#include "tools/reports/ride_records.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace velotrak {

namespace {

// Keeps `value` as the record when it beats the one held (the first read
// holds a tie).
void keep_greater(std::optional<LogRecord>& record, double value, const LoggedRide& ride) {
  if (record && !(value > record->value)) return;
  record = LogRecord{value, ride.date, RidePlace{std::string(ride.file), ride.line}};
}

// The biggest sum of the days grouped by `group` (the day number of the
// group's first day; the days come in order, so a group's days are
// together).
std::optional<LogRecord> biggest_group(const std::vector<RideDay>& days, const DailyLog& log,
                                       const std::function<std::int64_t(std::int64_t)>& group) {
  std::optional<LogRecord> best;
  std::size_t start = 0;
  while (start < days.size()) {
    // For months, 10 on 3 May, 20 on 4 May and 15 on 1 June make two groups: 30 under the key of 1
    // May, then 15 under that of 1 June.
    const std::int64_t key = group(days[start].day);
    double sum = 0.0;
    const RideDay* longest = &days[start];
    std::size_t end = start;
    for (; end < days.size() && group(days[end].day) == key; ++end) {
      sum += days[end].distance;
      // Strictly greater, so the earliest of equally long rides is named; the comparison of sums
      // below likewise keeps the earlier period.
      if (days[end].longest > longest->longest) longest = &days[end];
    }
    if (!best || sum > best->value)
      best = LogRecord{sum, date_of_day_number(key), log.place(*longest)};
    // The day at `start` always belongs to its own group, so `end` has moved on by at least one
    // and the loop ends.
    start = end;
  }
  return best;
}

std::int64_t month_first_day(std::int64_t day) {
  const CalendarDate date = date_of_day_number(day);
  return day_number(CalendarDate{date.year, date.month, 1});
}

std::int64_t year_first_day(std::int64_t day) {
  return day_number(CalendarDate{date_of_day_number(day).year, 1, 1});
}

// The runs of `keys` (in order, each run's keys `step` apart), the longest
// (the first of equals) and the one that holds `now` or ends a step before.
StreakPair streaks_of(const std::vector<RideDay>& days, const DailyLog& log, std::int64_t step,
                      std::int64_t now, const std::function<std::int64_t(std::int64_t)>& key_of) {
  // Stays at length 0 for whatever is not found: both streaks without any days, or the current one
  // when no run reaches `now`.
  StreakPair pair;
  std::size_t index = 0;
  while (index < days.size()) {
    const std::size_t first = index;
    const std::int64_t first_key = key_of(days[first].day);
    std::int64_t last_key = first_key;
    int length = 1;
    for (++index; index < days.size(); ++index) {
      const std::int64_t key = key_of(days[index].day);
      // Several days can share a key, as two rides days in one week do. With a step of 7 the keys
      // 700, 700, 707 make a streak of 2, not 3.
      if (key == last_key) continue;
      // Leaves `index` on the first day after the gap, where the next run starts.
      if (key != last_key + step) break;
      last_key = key;
      ++length;
    }
    const RideStreak run{length, date_of_day_number(first_key), date_of_day_number(last_key),
                         log.place(days[first])};
    if (length > pair.longest.length) pair.longest = run;
    // A run that ended one step ago still counts, as today or this week may yet be ridden: with
    // `now` 100 and step 1, a run ending on 99 is current and one ending on 98 is not. The first
    // test also covers runs that go on past `now`.
    if ((first_key <= now && now <= last_key) || last_key == now - step) pair.current = run;
  }
  return pair;
}

// A day's distance as the rider typed it, to the hundredth: the sum of
// stored Singles (20.1 and 29.9) may fall a hair below the 50 they make.
double to_hundredths(double distance) { return std::round(distance * 100.0) / 100.0; }

}  // namespace

// A round figure for each unit, not a conversion: 12 miles are about 19.3 km. The same ride can
// therefore count in one unit and not in the other.
double fastest_average_minimum(Units units) { return units == Units::km ? 20.0 : 12.0; }

void RecordKeeper::add(const LoggedRide& ride) {
  days_.add(ride);
  ++rides_.rides;
  const RideRecord& record = ride.ride;
  keep_greater(rides_.longest_ride, static_cast<double>(record.trip_distance), ride);
  keep_greater(rides_.longest_time, static_cast<double>(record.total_time), ride);
  // Keeps short rides out of the fastest average. The ride still counts for the other records.
  if (static_cast<double>(record.trip_distance) >= fastest_average_minimum(units_)) {
    keep_greater(rides_.fastest_average, static_cast<double>(record.average_speed), ride);
  }
  keep_greater(rides_.highest_max_speed, static_cast<double>(record.max_speed), ride);
  // A ride without a climb is passed over, not taken as 0, so the record stays empty when no ride
  // has one.
  if (ride.climb_m) keep_greater(rides_.most_climbing, *ride.climb_m, ride);
}

// The greatest N with at least N days of distance N or more, and how many more days N + 1 takes.
// For 50, 30, 3, 3 and 1 the loop stops at 3; two days reach 4, so 4 - 2 = 2 more are needed.
EddingtonNumber eddington_number(const std::vector<double>& day_distances) {
  std::vector<double> sorted;
  sorted.reserve(day_distances.size());
  for (const double distance : day_distances) sorted.push_back(to_hundredths(distance));
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  int number = 0;
  // In descending order, the entry at index `number` is the day that must reach number + 1 for the
  // count to grow.
  while (static_cast<std::size_t>(number) < sorted.size() &&
         sorted[static_cast<std::size_t>(number)] >= number + 1) {
    ++number;
  }
  const auto reaching = std::count_if(sorted.begin(), sorted.end(),
                                      [&](double distance) { return distance >= number + 1; });
  // At least 1: the loop stopped because no more than `number` days reach number + 1.
  return EddingtonNumber{number, number + 1 - static_cast<int>(reaching)};
}

StreakPair day_streaks(const std::vector<RideDay>& days, const DailyLog& log, CalendarDate today) {
  return streaks_of(days, log, 1, day_number(today), [](std::int64_t day) { return day; });
}

StreakPair week_streaks(const std::vector<RideDay>& days, const DailyLog& log, CalendarDate today,
                        WeekStart week_start) {
  // `now` must be the first day of its week by the same week start as the keys, or it would never
  // match them.
  return streaks_of(days, log, 7, week_first_day(day_number(today), week_start),
                    [&](std::int64_t day) { return week_first_day(day, week_start); });
}

RideRecords RecordKeeper::records(CalendarDate today, WeekStart week_start) const {
  // Works on a copy, so the keeper is unchanged: more rides can be added and the records asked for
  // again.
  RideRecords records = rides_;
  const std::vector<RideDay> days = days_.days();
  records.biggest_day = biggest_group(days, days_, [](std::int64_t day) { return day; });
  records.biggest_week =
      biggest_group(days, days_, [&](std::int64_t day) { return week_first_day(day, week_start); });
  records.biggest_month = biggest_group(days, days_, month_first_day);
  records.biggest_year = biggest_group(days, days_, year_first_day);
  const StreakPair by_day = day_streaks(days, days_, today);
  records.longest_day_streak = by_day.longest;
  records.current_day_streak = by_day.current;
  const StreakPair by_week = week_streaks(days, days_, today, week_start);
  records.longest_week_streak = by_week.longest;
  records.current_week_streak = by_week.current;
  std::vector<double> distances, other;
  distances.reserve(days.size());
  other.reserve(days.size());
  // The days are converted, not the finished number, because the number is also a count of days.
  // Ten days of 10 km give 10 in kilometres, but at 6.21 miles each they give 6 in miles.
  const double to_other = units_ == Units::km ? 1.0 / kKilometresPerMile : kKilometresPerMile;
  for (const RideDay& day : days) {
    distances.push_back(day.distance);
    other.push_back(day.distance * to_other);
  }
  records.eddington = eddington_number(distances);
  records.eddington_other = eddington_number(other);
  return records;
}

}  // namespace velotrak
