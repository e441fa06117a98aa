/*
 * Checks that a value on a bound takes the higher shade: with step 25, 74.9 gives 3 and 75 gives
 * 4.
 */
#include "tools/reports/calendar_chart.h"

#include <gtest/gtest.h>

namespace velotrak {
namespace {

TEST(CalendarChart, ShadesByStep) {
  EXPECT_EQ(day_shade(0, 25), 0);
  EXPECT_EQ(day_shade(0.1, 25), 1);
  EXPECT_EQ(day_shade(25, 25), 2);
  EXPECT_EQ(day_shade(74.9, 25), 3);
  EXPECT_EQ(day_shade(75, 25), 4);
}

}  // namespace
}  // namespace velotrak
