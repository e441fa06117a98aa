/*
 * Tests the running distance of each year, a list whose entry i is the sum through day i + 1, and
 * the pace figures drawn from it. The first test checks the entries against integer sums, the
 * second the arithmetic of pace and goal.
 */
#include "tools/reports/year_progress.h"

#include <gtest/gtest.h>

#include <map>

#include "tools/reports/generated_log.h"

namespace velotrak {
namespace {

TEST(YearProgress, EveryDayAddedUpAgainstPlainSums) {
  const std::vector<MadeRide> rides = generated_rides(2019, 2024, {2022}, 7);
  const CalendarDate today{2024, 3, 1};
  // Six years ending with 2024, oldest first, so years[3] is 2022. The current year stops at
  // today: 31 + 29 + 1 = 61 entries.
  const std::vector<YearProgress> years = year_progress(days_of(rides), 2024, 6, today);
  ASSERT_EQ(years.size(), 6u);
  EXPECT_EQ(years[0].year, 2019);
  EXPECT_EQ(years[1].through_day.size(), 366u);  // 2020, a leap year
  EXPECT_EQ(years[0].through_day.size(), 365u);
  EXPECT_EQ(years[5].through_day.size(), 61u);  // 2024 through 1 March
  for (const YearProgress& year : years) {
    std::map<int, int> tenths;  // by day of the year
    for (const MadeRide& ride : rides) {
      if (ride.date.year == year.year && ride.date <= today)
        tenths[day_of_year(ride.date)] += ride.distance_tenths;
    }
    int sum = 0;
    for (std::size_t i = 0; i < year.through_day.size(); ++i) {
      sum += tenths[static_cast<int>(i) + 1];
      // An assertion that stops at the first wrong day, as an error in a running sum carries into
      // the days after it.
      ASSERT_NEAR(year.through_day[i], sum / 10.0, 1e-3) << year.year << " day " << i + 1;
    }
  }
  EXPECT_EQ(years[3].total(), 0.0);  // 2022 has no ride
  EXPECT_EQ(years[3].through_day.size(), 365u);
}

TEST(YearProgress, PaceAndWhatTheGoalTakes) {
  YearProgress year{2027, std::vector<double>{100, 200, 300, 412}};
  const YearPace pace = year_pace(year, {2027, 1, 4}, 8000.0);
  EXPECT_EQ(pace.done, 412);
  EXPECT_EQ(pace.days_gone, 4);
  EXPECT_EQ(pace.days_left, 361);
  EXPECT_DOUBLE_EQ(pace.at_year_end, 412.0 / 4 * 365);
  ASSERT_TRUE(pace.per_week);
  // What is left of the goal, 8000 - 412, is spread over 361 days and taken times 7. A goal
  // already reached gives 0, while a finished year or no goal gives no value.
  EXPECT_NEAR(*pace.per_week, 7588.0 / 361 * 7, 1e-9);  // 147.1 a week

  const YearPace reached = year_pace(year, {2027, 1, 4}, 300.0);
  EXPECT_EQ(*reached.per_week, 0.0);
  const YearProgress last{2026, std::vector<double>(365, 5000.0)};
  const YearPace past = year_pace(last, {2027, 1, 4}, 8000.0);
  EXPECT_EQ(past.days_left, 0);
  EXPECT_FALSE(past.per_week);  // no day left to ride
  EXPECT_EQ(past.at_year_end, 5000.0);
  EXPECT_FALSE(year_pace(year, {2027, 1, 4}, std::nullopt).per_week);
}

}  // namespace
}  // namespace velotrak
