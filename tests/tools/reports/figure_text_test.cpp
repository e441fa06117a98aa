/*
 * Checks the text made from distances, speeds, climbs and hours, with its rounding and units.
 */
#include "tools/reports/figure_text.h"

#include <gtest/gtest.h>

namespace velotrak {
namespace {

TEST(FigureText, EachFigureWithItsUnit) {
  EXPECT_EQ(distance_text(6636.24, Units::km), "6636.24 km");
  EXPECT_EQ(distance_text(0.004, Units::mi), "0.00 mi");
  // A negative that rounds to zero must lose its sign.
  EXPECT_EQ(distance_text(-0.001, Units::km), "0.00 km");
  EXPECT_EQ(whole_distance_text(6635.5, Units::km), "6636 km");
  EXPECT_EQ(whole_distance_text(-0.4, Units::mi), "0 mi");
  EXPECT_EQ(speed_text(25.25, Units::km), "25.2 km/h");  // the double below 25.25
  EXPECT_EQ(speed_text(15.0, Units::mi), "15.0 mph");
  EXPECT_EQ(climb_text(650.4, Units::km), "650 m");
  // The climb goes in as metres whatever the units: 650 / 0.3048 is about 2132.5, shown as 2133.
  EXPECT_EQ(climb_text(650.0, Units::mi), "2133 ft");
}

TEST(FigureText, HoursAndMinutes) {
  // Minutes that round up to 60 must carry into the hour: 1.9999 hours are 119.994 minutes, so
  // 2:00 and not 1:60.
  const struct {
    double hours;
    const char* text;
    // clang-format off
  } cases[] = {
      {287.35, "287:21"}, {0.0, "0:00"},     {1.5, "1:30"},    {0.0833333, "0:05"},
      {1.9999, "2:00"},   {-1.25, "-1:15"},  {-0.001, "0:00"}, {100000.5, "100000:30"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(hours_minutes(c.hours), c.text) << c.hours;
}

}  // namespace
}  // namespace velotrak
