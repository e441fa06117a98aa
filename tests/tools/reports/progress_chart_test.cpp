#include "tools/reports/progress_chart.h"

#include <gtest/gtest.h>

namespace velotrak {
namespace {

TEST(ProgressChart, AxisStepsOfOneTwoTwoAndAHalfOrFive) {
  const struct {
    double top;
    int ticks;
    double step;
  } cases[] = {{8000, 6, 2000}, {5602, 6, 1000}, {100, 4, 25}, {3.0, 3, 1}, {0.7, 3, 0.25}, {12000, 5, 2500}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(axis_step(c.top, c.ticks), c.step) << c.top;
}

TEST(ProgressChart, WhatTheGoalTakes) {
  YearPace pace;
  pace.done = 412;
  pace.days_gone = 4;
  pace.days_left = 361;
  pace.at_year_end = 412.0 / 4 * 365;
  EXPECT_EQ(pace_text(pace, 2027, Units::km), "2027: 412 km done, 37595 km on 31 Dec at this pace");
  pace.goal = 8000;
  pace.per_week = 7588.0 / 361 * 7;  // 147.1: rounded up, what it takes
  EXPECT_EQ(pace_text(pace, 2027, Units::km), "8000 km: 412 km done, 148 km a week from now on");
  pace.goal = 400;
  EXPECT_EQ(pace_text(pace, 2027, Units::mi), "400 mi: 412 mi done, the goal is reached");
  pace.goal = 9000;
  pace.per_week.reset();  // 31 December gone
  EXPECT_EQ(pace_text(pace, 2026, Units::km), "9000 km: 412 km done, 8588 km short");
}

// On 4 January a pace of 37595 km would flatten the years below it: the
// axis stops at half as high again as the biggest year.
TEST(ProgressChart, AnEarlyPaceDoesNotFlattenTheYears) {
  ProgressChart chart;
  chart.years = {YearProgress{2026, std::vector<double>(365, 6000.0)},
                 YearProgress{2027, {100, 200, 300, 412}}};
  chart.pace = year_pace(chart.years.back(), {2027, 1, 4}, std::nullopt);
  std::string screen;
  append_progress_chart(screen, chart, {80, 24, ChartGlyphs::ascii, false});
  EXPECT_NE(screen.find("10000 km +"), std::string::npos) << screen;
  EXPECT_NE(screen.find(": pace 37595 km"), std::string::npos) << screen;
}

}  // namespace
}  // namespace velotrak
