/*
 * Checks how recorded_ride joins the summary of a ride's points with the figures its device
 * stored. Each row sets whether the points have a fastest stretch and what the device says. The
 * loop puts the stretch into a copy of one fixed summary and compares distance, time and maximum
 * speed with the row. The start time is that of the points in every row.
 */
#include "tools/recordings/recorded_ride.h"

#include <gtest/gtest.h>

namespace velotrak {
namespace {

TEST(RecordedRideTest, TheDevicesFiguresFirstThenThePoints) {
  TrackSummary points;
  points.start_time = 100.0;
  points.distance_m = 1000.0;
  points.moving_s = 200.0;  // 5 m/s on average
  struct Row {
    const char* what;
    bool stretch;
    double stretch_speed;
    DeviceFigures device;
    double distance, time, max_speed;
  };
  // The average that holds the maximum up comes from the figures chosen: 1200 m in 200 s is 6 m/s,
  // above the device's 3.
  const Row rows[] = {
      {"points alone", true, 7.0, {}, 1000.0, 200.0, 7.0},
      {"the device's distance and time", true, 7.0, {1200.0, 240.0, 9.0, {}}, 1200.0, 240.0, 7.0},
      {"the device's maximum only without a stretch",
       false,
       0.0,
       {1200.0, 240.0, 9.0, {}},
       1200.0,
       240.0,
       9.0},
      {"without either, the average", false, 0.0, {}, 1000.0, 200.0, 5.0},
      {"never below the average", true, 4.0, {}, 1000.0, 200.0, 5.0},
      {"a device maximum below its own average",
       false,
       0.0,
       {1200.0, 200.0, 3.0, {}},
       1200.0,
       200.0,
       6.0},
      {"no time: no average", false, 0.0, {std::nullopt, 0.0, std::nullopt, {}}, 1000.0, 0.0, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TrackSummary summary = points;
    summary.has_fastest_stretch = row.stretch;
    summary.fastest_stretch = row.stretch_speed;
    const RecordedRide ride = recorded_ride(summary, row.device);
    EXPECT_DOUBLE_EQ(ride.start_time, 100.0);
    EXPECT_DOUBLE_EQ(ride.distance_m, row.distance);
    EXPECT_DOUBLE_EQ(ride.time_s, row.time);
    EXPECT_DOUBLE_EQ(ride.max_speed, row.max_speed);
  }
}

}  // namespace
}  // namespace velotrak
