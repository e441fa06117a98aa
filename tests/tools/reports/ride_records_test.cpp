/*
 * Checks the records that a RecordKeeper draws from a list of made rides. One test holds them
 * against figures worked out by hand for seven rides, another against a second, slower reckoning
 * over generated logs, and a third asks for the records of no rides. Each goes through records_of,
 * which feeds the rides in and then takes the records for a given today. The plain helpers reach
 * their figures from the same ride list by integer sums and std::chrono, without the keeper.
 */
#include "tools/reports/ride_records.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

#include "tools/reports/generated_log.h"

namespace velotrak {
namespace {

RideRecords records_of(const std::vector<MadeRide>& rides, CalendarDate today,
                       WeekStart start = WeekStart::monday, Units units = Units::km) {
  // The units are fixed before the first ride goes in, while today and the start of the week are
  // needed only once the last one is in.
  RecordKeeper keeper(units);
  read_made_rides(rides, [&](const LoggedRide& ride) { keeper.add(ride); });
  return keeper.records(today, start);
}

// The integers carry decimals: a distance of 210 is 21.0 km, a time of 350 is 3.50 hours and a
// speed of 210 is 21.0 km/h.
MadeRide ride(CalendarDate date, int distance, int time, int average, int max, int climb = -1) {
  return MadeRide{date, distance, time, average, max, climb, ""};
}

// A week's and a year's end, a leap day, two rides on one day, a short fast
// ride that the fastest average leaves out.
std::vector<MadeRide> hand_made() {
  return {ride({2023, 12, 30}, 50, 50, 100, 200),      ride({2023, 12, 31}, 210, 100, 210, 350),
          ride({2024, 1, 1}, 100, 40, 250, 300),       ride({2024, 1, 1}, 250, 120, 208, 400, 1200),
          ride({2024, 1, 2}, 30, 10, 300, 310),        ride({2024, 1, 10}, 400, 350, 114, 330),
          ride({2024, 2, 29}, 600, 300, 200, 500, 900)};
}

// A failed ASSERT leaves only this helper, so an empty record is not dereferenced and the calling
// test goes on with its next check.
void expect_record(const std::optional<LogRecord>& record, double value, std::string date,
                   std::uint64_t line) {
  ASSERT_TRUE(record.has_value());
  EXPECT_NEAR(record->value, value, 1e-4);
  ASSERT_TRUE(record->date.has_value());
  EXPECT_EQ(iso_date_text(*record->date), date);
  EXPECT_EQ(record->place.file, "RideInfo.dat");
  EXPECT_EQ(record->place.line, line);
}

TEST(RideRecords, HandMadeLog) {
  const RideRecords r = records_of(hand_made(), {2024, 3, 1});
  EXPECT_EQ(r.rides, 7u);
  expect_record(r.longest_ride, 60, "2024-02-29", 7);
  expect_record(r.longest_time, 3.5, "2024-01-10", 6);
  // The 25 km/h ride is left out as well, being 10 km long; of those of 20 km or more, 21 beats
  // 20.8 and 20.
  expect_record(r.fastest_average, 21, "2023-12-31", 2);  // 30 km/h on 3 km does not count
  expect_record(r.highest_max_speed, 50, "2024-02-29", 7);
  expect_record(r.most_climbing, 1200, "2024-01-01", 4);
  expect_record(r.biggest_day, 60, "2024-02-29", 7);
  expect_record(r.biggest_week, 60, "2024-02-26", 7);
  // January is 10 + 25 + 3 + 40 = 78 km. A period's record is dated by its first day, ridden or
  // not, and here gives the line of its last ride.
  expect_record(r.biggest_month, 78, "2024-01-01", 6);
  expect_record(r.biggest_year, 138, "2024-01-01", 7);
  // December 30 and 31, January 1 and 2: the two rides of January 1 count as one day, and the turn
  // of the year does not break the run.
  EXPECT_EQ(r.longest_day_streak.length, 4);
  EXPECT_EQ(iso_date_text(r.longest_day_streak.first), "2023-12-30");
  EXPECT_EQ(iso_date_text(r.longest_day_streak.last), "2024-01-02");
  EXPECT_EQ(r.longest_day_streak.place.line, 1u);
  EXPECT_EQ(r.current_day_streak.length, 1);  // ridden yesterday
  // The weeks of December 25, January 1 and January 8, each named by its Monday even where no ride
  // fell on it.
  EXPECT_EQ(r.longest_week_streak.length, 3);
  EXPECT_EQ(iso_date_text(r.longest_week_streak.first), "2023-12-25");
  EXPECT_EQ(iso_date_text(r.longest_week_streak.last), "2024-01-08");
  EXPECT_EQ(r.current_week_streak.length, 1);
  // Five days reach 5 km but only four reach 6, so 6 needs two more days.
  EXPECT_EQ(r.eddington.number, 5);  // days of 60, 40, 35, 21, 5, 3 km
  EXPECT_EQ(r.eddington.days_for_next, 2);
  EXPECT_EQ(r.eddington_other.number, 4);  // in miles: 37.3, 24.9, 21.7, 13.0, 3.1, 1.9
  EXPECT_EQ(r.eddington_other.days_for_next, 1);

  // With weeks from Sunday, December 31 joins the January rides, and the three weeks begin on
  // December 24, December 31 and January 7.
  const RideRecords sunday = records_of(hand_made(), {2024, 3, 4}, WeekStart::sunday);
  EXPECT_EQ(iso_date_text(sunday.longest_week_streak.first), "2023-12-24");
  EXPECT_EQ(sunday.current_day_streak.length, 0);   // the last ride three days ago
  EXPECT_EQ(sunday.current_week_streak.length, 1);  // the week before this one
}

TEST(RideRecords, NothingToCount) {
  const RideRecords r = records_of({}, {2027, 1, 4});
  EXPECT_EQ(r.rides, 0u);
  EXPECT_FALSE(r.longest_ride || r.biggest_day || r.most_climbing || r.fastest_average);
  EXPECT_EQ(r.longest_day_streak.length, 0);
  EXPECT_EQ(r.eddington.number, 0);
  // The next number is 1, which takes a single day.
  EXPECT_EQ(r.eddington.days_for_next, 1);
}

// The figures again, by the plainest means: every ride compared, days
// summed in tenths (exact), weeks and streaks walked with std::chrono.
struct Plain {
  std::map<std::int64_t, int> day_tenths;
  std::uint64_t rides = 0;
};

// Days since 1970-01-01, so that neighbouring dates differ by exactly 1 across months, years and
// leap days.
std::int64_t chrono_day(CalendarDate d) {
  using namespace std::chrono;
  return sys_days{year{d.year} / month{static_cast<unsigned>(d.month)} /
                  day{static_cast<unsigned>(d.day)}}
      .time_since_epoch()
      .count();
}

// The day number of the week's first day. Wednesday 2024-01-10 has wd 3: from Monday it goes back
// (3 + 6) % 7 = 2 days to January 8, from Sunday 3 days to January 7.
std::int64_t chrono_week(std::int64_t d, WeekStart start) {
  using namespace std::chrono;
  const unsigned wd = weekday{sys_days{days{d}}}.c_encoding();  // 0 Sunday
  const unsigned back = start == WeekStart::sunday ? wd : (wd + 6) % 7;
  return d - back;
}

// The largest e for which at least e days reach e units; next gets the number of days still
// lacking for e + 1. Raising the bar can only lower the count, so the first failure ends the
// search. Without days the result is 0 and next is 1.
int plain_eddington(const std::map<std::int64_t, int>& tenths, double per_unit, int& next) {
  int e = 0;
  auto count = [&](int at_least) {
    int n = 0;
    for (const auto& [d, t] : tenths) n += t / 10.0 / per_unit >= at_least ? 1 : 0;
    return n;
  };
  while (count(e + 1) >= e + 1) ++e;
  next = e + 1 - count(e + 1);
  return e;
}

// The longest run of keys `step` apart in `keys`, and the run that holds
// `now` or ends one step before.
std::pair<int, int> plain_runs(const std::set<std::int64_t>& keys, std::int64_t step,
                               std::int64_t now) {
  int longest = 0, current = 0;
  for (std::int64_t k : keys) {
    // Only a key with no predecessor starts a run, so each run is measured once, from its
    // beginning.
    if (keys.count(k - step)) continue;
    int n = 0;
    while (keys.count(k + n * step)) ++n;
    longest = std::max(longest, n);
    const std::int64_t last = k + (n - 1) * step;
    // A run that ended yesterday, or last week, is still current, because today may yet be ridden.
    // No two runs can both match: one ending at now - step and one starting at now would be a
    // single run.
    if ((k <= now && now <= last) || last == now - step) current = n;
  }
  return {longest, current};
}

TEST(RideRecords, GeneratedLogsAgainstPlainFigures) {
  for (const WeekStart start : {WeekStart::monday, WeekStart::sunday}) {
    for (const unsigned seed : {1u, 2u, 3u}) {
      const std::vector<MadeRide> rides = generated_rides(2019, 2024, {2022}, seed);
      // The last day of 2024 for one seed and the day after for the others, to try both ways a run
      // can be current.
      const CalendarDate today = seed == 1 ? CalendarDate{2024, 12, 31} : CalendarDate{2025, 1, 1};
      const RideRecords r = records_of(rides, today, start);
      std::map<std::int64_t, int> days, weeks, months, years;
      double longest = 0, fastest = 0, max_speed = 0, climb = 0;
      for (const MadeRide& m : rides) {
        const std::int64_t d = chrono_day(m.date);
        days[d] += m.distance_tenths;
        weeks[chrono_week(d, start)] += m.distance_tenths;
        // 2024-02 becomes 202402, so the same month of two years stays apart.
        months[m.date.year * 100 + m.date.month] += m.distance_tenths;
        years[m.date.year] += m.distance_tenths;
        longest = std::max(longest, double{m.distance()});
        if (m.distance_tenths >= 200) fastest = std::max(fastest, double{m.average()});
        max_speed = std::max(max_speed, double{m.max_speed()});
        climb = std::max(climb, double{static_cast<float>(m.climb_m)});
      }
      auto biggest = [](const std::map<std::int64_t, int>& sums) {
        int best = 0;
        for (const auto& [k, t] : sums) best = std::max(best, t);
        return best / 10.0;
      };
      // These four are figures of single rides, not sums, and must match exactly; the sums below
      // are allowed a small rounding difference.
      EXPECT_EQ(r.longest_ride->value, longest);
      EXPECT_EQ(r.fastest_average->value, fastest);
      EXPECT_EQ(r.highest_max_speed->value, max_speed);
      EXPECT_EQ(r.most_climbing->value, climb);
      EXPECT_NEAR(r.biggest_day->value, biggest(days), 1e-3);
      EXPECT_NEAR(r.biggest_week->value, biggest(weeks), 1e-3);
      EXPECT_NEAR(r.biggest_month->value, biggest(months), 1e-3);
      EXPECT_NEAR(r.biggest_year->value, biggest(years), 1e-3);
      std::set<std::int64_t> day_keys, week_keys;
      // A day is in the map even if its distance is 0, so it counts as ridden. The set keeps one
      // key for several days of a week.
      for (const auto& [d, t] : days) day_keys.insert(d), week_keys.insert(chrono_week(d, start));
      const auto [longest_days, current_days] = plain_runs(day_keys, 1, chrono_day(today));
      const auto [longest_weeks, current_weeks] =
          plain_runs(week_keys, 7, chrono_week(chrono_day(today), start));
      EXPECT_EQ(r.longest_day_streak.length, longest_days);
      EXPECT_EQ(r.current_day_streak.length, current_days);
      EXPECT_EQ(r.longest_week_streak.length, longest_weeks);
      EXPECT_EQ(r.current_week_streak.length, current_weeks);
      // Guards the test itself: with no current run in the data, the comparison above would only
      // match 0 with 0.
      EXPECT_GT(current_weeks, 0);
      int next = 0, next_mi = 0;
      EXPECT_EQ(r.eddington.number, plain_eddington(days, 1.0, next));
      EXPECT_EQ(r.eddington.days_for_next, next);
      EXPECT_EQ(r.eddington_other.number, plain_eddington(days, kKilometresPerMile, next_mi));
      EXPECT_EQ(r.eddington_other.days_for_next, next_mi);
    }
  }
}

}  // namespace
}  // namespace velotrak
