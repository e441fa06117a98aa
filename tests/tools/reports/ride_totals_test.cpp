#include "tools/reports/ride_totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velotrak {
namespace {

RideRecord ride(std::string date, Single max_speed, Single distance, Single time) {
  RideRecord record;
  record.date = std::move(date);
  record.max_speed = max_speed;
  record.odometer = 1000.0f;
  record.trip_distance = distance;
  record.average_speed = 99.0f;  // stored averages are never summed
  record.total_time = time;
  record.comments = "x";
  return record;
}

// Five rides, not in date order: two in June 1991 apart from each other, an
// undated one with the highest speed and a distance equal to the longest,
// and one in January 1992 without time.
std::vector<RideRecord> fixture() {
  return {
      ride("1992-01-03", 20.0f, 0.0f, 0.0f),
      ride("6-12-91", 30.5f, 20.25f, 1.5f),
      ride(" 7.4.91", 28.0f, 12.5f, 1.0f),
      ride("6/20/1991", 25.0f, 40.0f, 2.0f),
      ride("sometime", 35.0f, 40.0f, 2.5f),
  };
}

TEST(RideTotals, TotalsCountEveryRideAndPeriodsOnlyDatedOnes) {
  RideTotals totals(PeriodKind::month);
  for (const RideRecord& r : fixture()) totals.add(r);

  const RideFigures& all = totals.totals();
  EXPECT_EQ(all.rides, 5u);
  EXPECT_EQ(all.distance, 112.75);
  EXPECT_EQ(all.time, 7.0);
  EXPECT_EQ(all.max_speed, 35.0f);
  EXPECT_EQ(all.average_speed(), 112.75 / 7.0);
  EXPECT_EQ(totals.undated(), 1u);

  // The first of the two 40s; its date as stored.
  ASSERT_TRUE(totals.longest().has_value());
  EXPECT_EQ(totals.longest()->distance, 40.0f);
  EXPECT_EQ(totals.longest()->date, "6/20/1991");
  EXPECT_EQ(totals.first_date(), (CalendarDate{1991, 6, 12}));
  EXPECT_EQ(totals.last_date(), (CalendarDate{1992, 1, 3}));

  const std::vector<PeriodFigures> periods = totals.periods();
  ASSERT_EQ(periods.size(), 3u);
  EXPECT_EQ(periods[0].key, "1991-06");
  EXPECT_EQ(periods[0].figures.rides, 2u);
  EXPECT_EQ(periods[0].figures.distance, 60.25);
  EXPECT_EQ(periods[0].figures.time, 3.5);
  EXPECT_EQ(periods[0].figures.max_speed, 30.5f);
  EXPECT_EQ(periods[1].key, "1991-07");
  EXPECT_EQ(periods[1].figures.rides, 1u);
  EXPECT_EQ(periods[1].figures.distance, 12.5);
  EXPECT_EQ(periods[1].figures.max_speed, 28.0f);
  EXPECT_EQ(periods[2].key, "1992-01");
  EXPECT_EQ(periods[2].figures.rides, 1u);
  EXPECT_EQ(periods[2].figures.average_speed(), std::nullopt);
}

TEST(RideTotals, WeeksAndYearsAreKeyedAndOrderedByTheirOwnCalendar) {
  const std::vector<std::string> dates = {"1-4-21", "1-3-21", "12-28-20", "12-31-2019",
                                          "1-1-20"};
  const struct {
    PeriodKind kind;
    std::vector<std::string> keys;
    std::vector<std::uint64_t> rides;
  } cases[] = {
      // 2019-12-31 and 2020-01-01 share week 1 of 2020; 2020-12-28 and
      // 2021-01-03 share week 53 of 2020.
      {PeriodKind::week, {"2020-W01", "2020-W53", "2021-W01"}, {2, 2, 1}},
      {PeriodKind::month, {"2019-12", "2020-01", "2020-12", "2021-01"}, {1, 1, 1, 2}},
      {PeriodKind::year, {"2019", "2020", "2021"}, {1, 2, 2}},
  };
  for (const auto& c : cases) {
    RideTotals totals(c.kind);
    for (const std::string& date : dates) totals.add(ride(date, 1.0f, 1.0f, 1.0f));
    std::vector<std::string> keys;
    std::vector<std::uint64_t> rides;
    for (const PeriodFigures& p : totals.periods()) {
      keys.push_back(p.key);
      rides.push_back(p.figures.rides);
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(rides, c.rides);
  }
}

TEST(RideTotals, AnEmptyFileHasNoLongestRideAndNoDates) {
  RideTotals totals;
  EXPECT_EQ(totals.by(), PeriodKind::month);
  EXPECT_EQ(totals.totals().rides, 0u);
  EXPECT_EQ(totals.totals().average_speed(), std::nullopt);
  EXPECT_FALSE(totals.longest().has_value());
  EXPECT_FALSE(totals.first_date().has_value());
  EXPECT_FALSE(totals.last_date().has_value());
  EXPECT_TRUE(totals.periods().empty());
}

TEST(RideTotals, TheHighestSpeedAndLongestRideMayBeBelowZero) {
  // Riders store what they type; a first ride's own figures are the start,
  // not zero.
  RideTotals totals;
  totals.add(ride("", -5.0f, -2.0f, 1.0f));
  totals.add(ride("", -7.0f, -3.0f, 1.0f));
  EXPECT_EQ(totals.totals().max_speed, -5.0f);
  EXPECT_EQ(totals.longest()->distance, -2.0f);
  EXPECT_EQ(totals.undated(), 2u);
}

TEST(RideTotals, SumsAreTakenInDoublePrecision) {
  // A million tenths: a Single sum would be off by hundreds.
  RideTotals totals(PeriodKind::year);
  const RideRecord r = ride("1-1-91", 1.0f, 0.1f, 0.1f);
  for (int i = 0; i < 1'000'000; ++i) totals.add(r);
  const double expected = 1e6 * static_cast<double>(0.1f);
  EXPECT_NEAR(totals.totals().distance, expected, 1e-6);
  EXPECT_NEAR(totals.periods().at(0).figures.time, expected, 1e-6);
}

}  // namespace
}  // namespace velotrak
