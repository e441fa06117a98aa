#include "tools/reports/progress_chart.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace velotrak {
namespace {

TEST(ProgressChart, AxisStepsOfOneTwoTwoAndAHalfOrFive) {
  const struct {
    double top;
    int ticks;
    double step;
  } cases[] = {{8000, 6, 2000}, {5602, 6, 1000}, {100, 4, 25},
               {3.0, 3, 1},     {0.7, 3, 0.25},  {12000, 5, 2500}};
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

// In colour the legend's glyphs are alike and the lines all dots: each of
// the six years, the goal and the pace is told apart by its colour alone,
// so no two may share one.
TEST(ProgressChart, EveryLineHasItsOwnColour) {
  ProgressChart chart;
  for (int year = 2022; year <= 2026; ++year) {
    chart.years.push_back(YearProgress{year, std::vector<double>(365, 1000.0 * (year - 2021))});
  }
  chart.years.push_back(YearProgress{2027, {100, 200, 300, 412}});
  chart.pace = year_pace(chart.years.back(), {2027, 1, 4}, 8000.0);
  std::string screen;
  append_progress_chart(screen, chart, {200, 40, ChartGlyphs::braille, true});
  const std::string legend = screen.substr(screen.find('\n') + 1);
  std::vector<std::string> colours;
  for (std::size_t at = legend.find("\x1b["); at < legend.find('\n');
       at = legend.find("\x1b[", at + 1)) {
    // The colour without its weight: bold red is red still.
    const std::string sgr = legend.substr(at + 2, legend.find('m', at) - at - 2);
    if (sgr != "0") colours.push_back(sgr.substr(sgr.rfind(';') + 1));
  }
  ASSERT_EQ(colours.size(), 8u) << legend.substr(0, legend.find('\n'));
  std::sort(colours.begin(), colours.end());
  EXPECT_EQ(std::adjacent_find(colours.begin(), colours.end()), colours.end());
}

}  // namespace
}  // namespace velotrak
