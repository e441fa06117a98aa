#include "tools/reports/bike_totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velotrak {
namespace {

struct Given {
  const char* bike;
  std::optional<CalendarDate> date;
  Single odometer;
  Single distance;
  std::optional<double> climb_m;
};

BikeTotals totals_of(const std::vector<Given>& rides) {
  BikeTotals totals;
  for (const Given& given : rides) {
    RideRecord record;
    record.odometer = given.odometer;
    record.trip_distance = given.distance;
    record.total_time = 1.0f;
    totals.add(LoggedRide{record, "RideInfo.dat", 0, 1, given.date, given.bike, given.climb_m});
  }
  return totals;
}

// The odometer of a bike is that of its latest ride by date, whatever the
// order of the lines; an undated ride is earlier than any dated one, and of
// rides on one day the one read last counts.
TEST(BikeTotals, TheOdometerOfTheLatestRide) {
  const BikeTotals totals = totals_of({
      {"road", CalendarDate{2026, 5, 1}, 900.0f, 10.0f, 100.0},
      {"Road", CalendarDate{2026, 6, 1}, 1000.0f, 20.0f, {}},  // the same bike
      {"gravel", std::nullopt, 50.0f, 5.0f, {}},
      {"road", CalendarDate{2026, 4, 1}, 800.0f, 30.0f, 50.0},  // an older ride read later
      {"gravel", CalendarDate{2025, 1, 1}, 40.0f, 5.0f, {}},
      {"gravel", std::nullopt, 60.0f, 5.0f, {}},
      {"road", CalendarDate{2026, 6, 1}, 1010.0f, 1.0f, {}},  // the same day, read later
  });
  ASSERT_EQ(totals.bikes().size(), 2u);
  const BikeFigures& road = totals.bikes()[0];
  EXPECT_EQ(road.bike, "road");  // named as first met
  EXPECT_EQ(road.figures.rides, 4u);
  EXPECT_EQ(road.figures.distance, 61.0);
  EXPECT_EQ(road.figures.climb_m, 150.0);
  EXPECT_EQ(road.figures.climbed, 2u);
  EXPECT_EQ(road.odometer, 1010.0f);
  const BikeFigures& gravel = totals.bikes()[1];
  EXPECT_EQ(gravel.figures.rides, 3u);
  EXPECT_EQ(gravel.odometer, 40.0f);
  EXPECT_EQ(totals.totals().rides, 7u);
  EXPECT_EQ(totals.totals().distance, 76.0);
}

// Many bikes (a bike: tag on every ride) cost one entry each, found by name.
TEST(BikeTotals, ManyBikesKeepTheirOwnFigures) {
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) names.push_back("b" + std::to_string(i));
  std::vector<Given> rides;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& name : names) {
      rides.push_back({name.c_str(), std::nullopt, static_cast<Single>(round), 1.0f, {}});
    }
  }
  const BikeTotals totals = totals_of(rides);
  ASSERT_EQ(totals.bikes().size(), names.size());
  for (const BikeFigures& bike : totals.bikes()) {
    EXPECT_EQ(bike.figures.rides, 2u) << bike.bike;
    EXPECT_EQ(bike.odometer, 1.0f) << bike.bike;
  }
}

}  // namespace
}  // namespace velotrak
