#include "tools/recordings/fastest_stretch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace velotrak {
namespace {

struct Sample {
  double distance;
  double time;
};

// Every stretch of every segment, O(n^2): the reference. A time before an
// earlier one counts as the latest time before it.
bool brute_force(const std::vector<std::vector<Sample>>& segments, double min_duration,
                 double& best) {
  bool found = false;
  for (auto points : segments) {
    for (std::size_t i = 1; i < points.size(); ++i) {
      points[i].time = std::max(points[i].time, points[i - 1].time);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      for (std::size_t j = i + 1; j < points.size(); ++j) {
        const double duration = points[j].time - points[i].time;
        if (duration < min_duration) continue;
        const double speed = (points[j].distance - points[i].distance) / duration;
        if (!found || speed > best) best = speed;
        found = true;
      }
    }
  }
  return found;
}

TEST(FastestStretchTest, EqualsTheBruteForceMaximum) {
  std::mt19937 random(20260612);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::vector<Sample>> segments(static_cast<std::size_t>(1 + round % 3));
    FastestStretch fastest;
    for (auto& segment : segments) {
      fastest.restart();
      double distance = 0.0, time = 0.0;
      const int count = 2 + static_cast<int>(unit(random) * 80);
      for (int i = 0; i < count; ++i) {
        // Steps of 0 to 6 s, some of them 0, a few long gaps, now and then a
        // time that runs back; distances with bursts and standstills.
        const double u = unit(random);
        double step = u < 0.1 ? 0.0 : u < 0.95 ? unit(random) * 6.0 : 20.0 + unit(random) * 60.0;
        if (unit(random) < 0.03) step = -unit(random) * 3.0;
        time += step;
        distance += unit(random) < 0.2 ? 0.0 : unit(random) * (unit(random) < 0.05 ? 200.0 : 10.0);
        segment.push_back({distance, time});
        fastest.add(distance, time);
      }
    }
    double expected = 0.0;
    const bool found = brute_force(segments, 10.0, expected);
    ASSERT_EQ(fastest.found(), found);
    if (found) {
      EXPECT_DOUBLE_EQ(fastest.best(), expected);
    }
  }
}

TEST(FastestStretchTest, KeepsOnlyARecentWindow) {
  FastestStretch fastest;
  std::size_t largest = 0;
  double time = 0.0, distance = 0.0;
  for (int i = 0; i < 200000; ++i) {
    time += i % 5000 == 0 ? 3600.0 : 1.0;  // an hour's gap now and then
    distance += 5.0;
    fastest.add(distance, time);
    largest = std::max(largest, fastest.window_size());
  }
  EXPECT_LE(largest, 25u);
  EXPECT_DOUBLE_EQ(fastest.best(), 5.0);
}

TEST(FastestStretchTest, NoStretchLongEnough) {
  FastestStretch fastest;
  fastest.add(0.0, 0.0);
  fastest.add(50.0, 9.5);
  fastest.restart();
  fastest.add(60.0, 100.0);
  fastest.add(70.0, 105.0);
  EXPECT_FALSE(fastest.found());
}

}  // namespace
}  // namespace velotrak
