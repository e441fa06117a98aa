#include "base/calendar.h"

#include <gtest/gtest.h>

namespace velotrak {
namespace {

// Every day of the calendar's range reads back from its number, and the
// numbers run on without a gap across months, leap days and centuries.
TEST(Calendar, DayNumbersAndDatesAreInverse) {
  const std::int64_t first = day_number({1, 1, 1});
  const std::int64_t last = day_number({9999, 12, 31});
  CalendarDate previous = date_of_day_number(first);
  EXPECT_EQ(previous, (CalendarDate{1, 1, 1}));
  for (std::int64_t n = first + 1; n <= last; ++n) {
    const CalendarDate date = date_of_day_number(n);
    ASSERT_LT(previous, date) << n;
    ASSERT_EQ(day_number(date), n) << date.year << '-' << date.month << '-' << date.day;
    previous = date;
  }
  EXPECT_EQ(previous, (CalendarDate{9999, 12, 31}));
  EXPECT_EQ(date_of_day_number(0), (CalendarDate{1970, 1, 1}));
  EXPECT_EQ(day_number({1969, 12, 31}), -1);
  EXPECT_EQ(day_number({2000, 3, 1}) - day_number({2000, 2, 28}), 2);
  EXPECT_EQ(day_number({1991, 3, 1}) - day_number({1991, 2, 28}), 1);
  EXPECT_EQ(day_number({1900, 3, 1}) - day_number({1900, 2, 28}), 1);
  EXPECT_EQ(day_number({2001, 1, 1}) - day_number({2000, 1, 1}), 366);
}

TEST(Calendar, TheTwoTextForms) {
  EXPECT_EQ(date_text({1991, 6, 12}), "06-12-1991");
  EXPECT_EQ(iso_date_text({1991, 6, 12}), "1991-06-12");
  EXPECT_EQ(date_text({2026, 12, 31}), "12-31-2026");
  EXPECT_EQ(date_text({1, 1, 1}), "01-01-0001");
  EXPECT_EQ(date_text({7, 1, 2}), "01-02-0007");
  EXPECT_EQ(iso_date_text({7, 1, 2}), "0007-01-02");
}

}  // namespace
}  // namespace velotrak
