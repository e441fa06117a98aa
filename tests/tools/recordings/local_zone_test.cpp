#include "tools/recordings/local_zone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/recordings/import_fakes.h"

namespace velotrak {
namespace {

TEST(LocalZoneTest, TheLocalDayOfAMoment) {
  struct Row {
    double hours_east;
    double utc_seconds;
    const char* date;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {0, 1781247600.0, "06-12-2026"},   // 07:00 UTC
      {-8, 1781247600.0, "06-11-2026"},  // 23:00 the day before
      {17, 1781247600.0, "06-13-2026"},  // past midnight east
      {0, -0.5, "12-31-1969"},           // before 1970, the day before
      {0, 631065600.0, "12-31-1989"},    // the FIT epoch
      // Beyond the calendar's years, its first or last day; no value is
      // undefined.
      {0, 1e300, "12-31-9999"},
      {0, -1e300, "01-01-0001"},
      {0, inf, "12-31-9999"},
      {0, std::nan(""), "01-01-1970"},
      {14, 253402300799.0, "12-31-9999"},  // its last second, past it locally
  };
  for (const Row& row : rows) {
    const testing::FixedZone zone(row.hours_east);
    EXPECT_EQ(date_text(local_date(zone, row.utc_seconds)), row.date)
        << row.utc_seconds << " at " << row.hours_east;
  }
}

}  // namespace
}  // namespace velotrak
