// What a device's glitches of clock and position leave of a ride's figures.

#include "tools/recordings/track_metrics.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velotrak {
namespace {

// A ride north along a meridian at 5 m/s, a point a second: `at(i)` is
// the i-th point, its latitude from its distance.
TrackPoint at(double second, double metres) {
  TrackPoint point;
  point.time = 1'000'000'000.0 + second;
  point.has_position = true;
  point.latitude = metres / 111'194.93;  // metres per degree on the sphere
  return point;
}

struct Case {
  const char* what;
  std::function<std::vector<TrackPoint>()> points;
  double metres, moving_s, fastest;  // fastest: m/s
};

// 600 s at 5 m/s, with `change` applied to the points of seconds 200 to 210.
std::vector<TrackPoint> steady_with(const std::function<void(TrackPoint&, int)>& change) {
  std::vector<TrackPoint> points;
  for (int i = 0; i <= 600; ++i) {
    TrackPoint point = at(i, 5.0 * i);
    if (i >= 200 && i <= 210) change(point, i);
    points.push_back(point);
  }
  return points;
}

const Case cases[] = {
    {"steady", [] { return steady_with([](TrackPoint&, int) {}); }, 3000, 600, 5},
    {"eleven points stamped two years ahead: left out",
     [] { return steady_with([](TrackPoint& p, int) { p.time += 2 * 365 * 86400.0; }); }, 3000, 600,
     5},
    {"eleven points stamped an hour back: left out",
     [] { return steady_with([](TrackPoint& p, int) { p.time -= 3600; }); }, 3000, 600, 5},
    {"one point 5 km off the track and back: left out",
     [] {
       return steady_with([](TrackPoint& p, int i) {
         if (i == 205) p.latitude += 5000 / 111'194.93;
       });
     },
     3000, 600, 5},
    {"a pause of ten minutes ahead: its time and the second across it left out",
     [] {
       std::vector<TrackPoint> points = steady_with([](TrackPoint&, int) {});
       for (std::size_t i = 301; i < points.size(); ++i) points[i].time += 600;
       return points;
     },
     3000, 599, 5},
    {"the clock set back an hour for good: a new segment from there",
     [] {
       std::vector<TrackPoint> points = steady_with([](TrackPoint&, int) {});
       for (std::size_t i = 301; i < points.size(); ++i) points[i].time -= 3600;
       return points;
     },
     2995, 599, 5},
    {"the track moved on 5 km away (a cold start's first fix): the jump not counted",
     [] {
       std::vector<TrackPoint> points = steady_with([](TrackPoint&, int) {});
       for (std::size_t i = 301; i < points.size(); ++i) points[i].latitude += 5000 / 111'194.93;
       return points;
     },
     2995, 599, 5},
};

TEST(TrackMetricsTest, GlitchesOfClockAndPlace) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackMetrics metrics;
    for (const TrackPoint& point : c.points()) metrics.add_point(point);
    const TrackSummary summary = metrics.summary();
    EXPECT_NEAR(summary.distance_m, c.metres, 1.0);
    EXPECT_NEAR(summary.moving_s, c.moving_s, 0.5);
    ASSERT_TRUE(summary.has_fastest_stretch);
    EXPECT_NEAR(summary.fastest_stretch, c.fastest, 0.01);
    EXPECT_DOUBLE_EQ(summary.start_time, 1'000'000'000.0);
  }
}

}  // namespace
}  // namespace velotrak
