#include "host/posix_local_zone.h"

#include <gtest/gtest.h>

#include "tools/recordings/track_files.h"

namespace velotrak {
namespace {

TEST(PosixLocalZoneTest, TheZoneThatTzNames) {
  const double late_evening = 1781307000.0;  // 2026-06-12T23:30:00Z
  const double winter = 1767223800.0;        // 2025-12-31T23:30:00Z
  struct Row {
    const char* zone;
    const char* summer;
    const char* in_winter;
  };
  const Row rows[] = {
      {"UTC0", "06-12-2026", "12-31-2025"},
      {"JST-9", "06-13-2026", "01-01-2026"},                   // Tokyo: the next morning
      {"EST5EDT,M3.2.0,M11.1.0", "06-12-2026", "12-31-2025"},  // New York
      {"<-12>12", "06-12-2026", "12-31-2025"},
      {"<+14>-14", "06-13-2026", "01-01-2026"},
      {"<+0030>-0:30", "06-13-2026", "01-01-2026"},
      // Summer time: at 23:30 UTC it is 00:30 in London in June, but not in
      // December.
      {"GMT0BST,M3.5.0/1,M10.5.0", "06-13-2026", "12-31-2025"},
  };
  for (const Row& row : rows) {
    testing::TimeZone zone(row.zone);
    const PosixLocalZone local;
    EXPECT_EQ(date_text(local_date(local, late_evening)), row.summer) << row.zone;
    EXPECT_EQ(date_text(local_date(local, winter)), row.in_winter) << row.zone;
  }
}

}  // namespace
}  // namespace velotrak
