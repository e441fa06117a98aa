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
      ride("1992-01-03", 20.0f, 0.0f, 0.0f), ride("6-12-91", 30.5f, 20.25f, 1.5f),
      ride(" 7.4.91", 28.0f, 12.5f, 1.0f),   ride("6/20/1991", 25.0f, 40.0f, 2.0f),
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

  // Every month from the first ride's to the last ride's, the five
  // without a ride among them with figures of 0.
  const std::vector<PeriodFigures> periods = totals.periods();
  ASSERT_EQ(periods.size(), 8u);
  EXPECT_EQ(periods[0].key, "1991-06");
  EXPECT_EQ(periods[0].figures.rides, 2u);
  EXPECT_EQ(periods[0].figures.distance, 60.25);
  EXPECT_EQ(periods[0].figures.time, 3.5);
  EXPECT_EQ(periods[0].figures.max_speed, 30.5f);
  EXPECT_EQ(periods[1].key, "1991-07");
  EXPECT_EQ(periods[1].figures.rides, 1u);
  EXPECT_EQ(periods[1].figures.distance, 12.5);
  EXPECT_EQ(periods[1].figures.max_speed, 28.0f);
  for (std::size_t i = 2; i < 7; ++i) {
    EXPECT_EQ(periods[i].key, "1991-" + std::string(i + 6 < 10 ? "0" : "") + std::to_string(i + 6));
    EXPECT_EQ(periods[i].figures.rides, 0u) << periods[i].key;
    EXPECT_EQ(periods[i].figures.distance, 0.0) << periods[i].key;
  }
  EXPECT_EQ(periods[7].key, "1992-01");
  EXPECT_EQ(periods[7].figures.rides, 1u);
  EXPECT_EQ(periods[7].figures.average_speed(), std::nullopt);
}

// The periods with a ride, as "key:rides".
std::vector<std::string> ridden(const RideTotals& totals) {
  std::vector<std::string> list;
  for (const PeriodFigures& p : totals.periods()) {
    if (p.figures.rides > 0) list.push_back(p.key + ":" + std::to_string(p.figures.rides));
  }
  return list;
}

std::vector<std::string> keys(const RideTotals& totals) {
  std::vector<std::string> list;
  for (const PeriodFigures& p : totals.periods()) list.push_back(p.key);
  return list;
}

TEST(RideTotals, WeeksAndYearsAreKeyedAndOrderedByTheirOwnCalendar) {
  const std::vector<std::string> dates = {"1-4-21", "1-3-21", "12-28-20", "12-31-2019", "1-1-20"};
  const struct {
    PeriodKind kind;
    std::vector<std::string> ridden;
    std::size_t periods;
  } cases[] = {
      // 2019-12-31 and 2020-01-01 share week 1 of 2020; 2020-12-28 and
      // 2021-01-03 share week 53 of 2020.
      {PeriodKind::week, {"2020-W01:2", "2020-W53:2", "2021-W01:1"}, 54},
      {PeriodKind::month, {"2019-12:1", "2020-01:1", "2020-12:1", "2021-01:2"}, 14},
      {PeriodKind::year, {"2019:1", "2020:2", "2021:2"}, 3},
  };
  for (const auto& c : cases) {
    RideTotals totals(c.kind);
    for (const std::string& date : dates) totals.add(ride(date, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(ridden(totals), c.ridden);
    EXPECT_EQ(totals.periods().size(), c.periods);
  }
}

TEST(RideTotals, WeeksBeforeNineteenSeventyBeginOnMondayToo) {
  // 1969-12-29 is the Monday of 1970-W01; the Sunday before ends 1969-W52.
  RideTotals totals(PeriodKind::week);
  for (const char* date : {"1969-12-22", "1969-12-28", "1969-12-29"}) {
    totals.add(ride(date, 1.0f, 1.0f, 1.0f));
  }
  EXPECT_EQ(ridden(totals), (std::vector<std::string>{"1969-W52:2", "1970-W01:1"}));
}

TEST(RideTotals, EveryWeekBetweenIsThereOnceAcrossYearsOf52And53Weeks) {
  RideTotals totals(PeriodKind::week);
  totals.add(ride("2015-12-31", 1.0f, 1.0f, 1.0f));  // 2015-W53
  totals.add(ride("2021-01-04", 1.0f, 1.0f, 1.0f));  // 2021-W01
  const std::vector<std::string> list = keys(totals);
  // 2015, 2020 have 53 weeks; 2016 to 2019 have 52.
  ASSERT_EQ(list.size(), 1u + 52 * 4 + 53 + 1);
  EXPECT_EQ(list.front(), "2015-W53");
  EXPECT_EQ(list[1], "2016-W01");
  EXPECT_EQ(list[52], "2016-W52");
  EXPECT_EQ(list[53], "2017-W01");
  EXPECT_EQ(list[list.size() - 2], "2020-W53");
  EXPECT_EQ(list.back(), "2021-W01");
}

TEST(RideTotals, ARangeCountsOnlyItsDatedRidesAndShowsAllItsPeriods) {
  const std::vector<std::string> dates = {"5-31-26", "6-1-26",    "6-30-26",  "7-1-26",
                                          "someday", "2026-8-15", "12-31-26", "1-1-27"};
  const struct {
    DateRange range;
    PeriodKind kind;
    std::vector<std::string> keys;
    std::vector<std::string> ridden;
  } cases[] = {
      // Both ends: every period of the range, from its first to its last.
      {{CalendarDate{2026, 6, 1}, CalendarDate{2026, 9, 30}},
       PeriodKind::month,
       {"2026-06", "2026-07", "2026-08", "2026-09"},
       {"2026-06:2", "2026-07:1", "2026-08:1"}},
      // An open end: up to the last ride in the range.
      {{CalendarDate{2026, 10, 1}, std::nullopt},
       PeriodKind::month,
       {"2026-10", "2026-11", "2026-12", "2027-01"},
       {"2026-12:1", "2027-01:1"}},
      {{std::nullopt, CalendarDate{2026, 6, 1}}, PeriodKind::year, {"2026"}, {"2026:2"}},
      // A range without a ride.
      {{CalendarDate{2025, 1, 1}, CalendarDate{2025, 3, 31}},
       PeriodKind::month,
       {"2025-01", "2025-02", "2025-03"},
       {}},
      {{CalendarDate{2028, 1, 1}, std::nullopt}, PeriodKind::month, {}, {}},
  };
  for (const auto& c : cases) {
    RideTotals totals(c.kind, c.range);
    for (const std::string& date : dates) totals.add(ride(date, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(keys(totals), c.keys);
    EXPECT_EQ(ridden(totals), c.ridden);
    EXPECT_EQ(totals.undated(), 0u) << "an undated ride is in no range";
  }
}

TEST(RideTotals, TotalsAndDatesOfARangeAreThoseOfItsRides) {
  RideTotals totals(PeriodKind::month, DateRange{CalendarDate{1991, 6, 15}, std::nullopt});
  for (const RideRecord& r : fixture()) totals.add(r);
  // Of the five rides 7.4.91 (12.5), 6/20/1991 (40) and 1992-01-03 (0) lie
  // in it; the undated one, as long and faster, is left out.
  EXPECT_EQ(totals.totals().rides, 3u);
  EXPECT_EQ(totals.totals().distance, 52.5);
  EXPECT_EQ(totals.totals().max_speed, 28.0f);
  EXPECT_EQ(totals.longest()->date, "6/20/1991");
  EXPECT_EQ(totals.first_date(), (CalendarDate{1991, 6, 20}));
  EXPECT_EQ(totals.last_date(), (CalendarDate{1992, 1, 3}));
  EXPECT_EQ(totals.undated(), 0u);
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

// A Saturday, a Sunday and a Monday: ISO weeks put the Sunday with the
// Saturday, weeks from Sunday with the Monday, keyed by their first day.
TEST(RideTotals, WeeksFromMondayOrFromSunday) {
  const auto keys = [](WeekStart start) {
    RideTotals totals(PeriodKind::week, {}, start);
    for (const char* date : {"2026-12-19", "2026-12-20", "2026-12-21"}) {
      totals.add(ride(date, 20.0f, 10.0f, 1.0f));
    }
    std::string text;
    for (const PeriodFigures& p : totals.periods()) {
      text += p.key + "=" + std::to_string(p.figures.rides) + " ";
    }
    return text;
  };
  EXPECT_EQ(keys(WeekStart::monday), "2026-W51=2 2026-W52=1 ");
  EXPECT_EQ(keys(WeekStart::sunday), "2026-12-13=1 2026-12-20=2 ");
}

}  // namespace
}  // namespace velotrak
