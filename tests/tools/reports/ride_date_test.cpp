#include "tools/reports/ride_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velotrak {
namespace {

using namespace std::string_literals;

TEST(RideDate, ReadsTheFormsRidersType) {
  const struct {
    std::string text;
    CalendarDate date;
  } cases[] = {
      {"6-12-91", {1991, 6, 12}},
      {"06-12-91", {1991, 6, 12}},
      {"6-2-91", {1991, 6, 2}},
      {"06-02-1991", {1991, 6, 2}},
      {"12/31/1999", {1999, 12, 31}},
      {"1/1/00", {2000, 1, 1}},
      {"6.12.91", {1991, 6, 12}},
      {"01.05.26", {2026, 1, 5}},
      {"1991-06-12", {1991, 6, 12}},
      {"2026-6-2", {2026, 6, 2}},
      {"  6-12-91  ", {1991, 6, 12}},
      {"\t6/12/91 ", {1991, 6, 12}},
      {" 6/12/91\t", {1991, 6, 12}},
      // The century of a two-digit year turns between 68 and 69.
      {"1-1-68", {2068, 1, 1}},
      {"1-1-69", {1969, 1, 1}},
      {"1-1-99", {1999, 1, 1}},
      // Leap days: every fourth year, not a century year unless it divides by 400.
      {"2-29-92", {1992, 2, 29}},
      {"2/29/2000", {2000, 2, 29}},
      {"2024-02-29", {2024, 2, 29}},
      {"4-30-91", {1991, 4, 30}},
      {"0001-01-01", {1, 1, 1}},
      {"9999-12-31", {9999, 12, 31}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_ride_date(c.text), std::optional<CalendarDate>(c.date)) << c.text;
  }
}

TEST(RideDate, LeavesEverythingElseUnread) {
  // clang-format off
  const std::string cases[] = {
      "",
      "   ",
      "END",
      "June 12, 1991",
      "6-12-91 morning",   // text after the date
      "on 6-12-91",        // text before it
      "6-12-91.",
      "6 - 12 - 91",       // blanks inside
      "13-1-91",           // no month 13
      "0-12-91",
      "6-0-91",
      "2-30-91",           // February has no 30th
      "2-29-91",           // 1991 is no leap year
      "2-29-1900",         // nor is 1900
      "4-31-91",
      "1-2-3-4",
      "6-12",
      "6-12-",
      "-12-91",
      "6-12-1",            // a year of one digit
      "6-12-091",          // or of three
      "6-12-19910",
      "006-12-91",         // a month of three digits
      "6-120-91",
      "6-12/91",           // mixed separators
      "6.12.1991",         // the dotted form has a two-digit year
      "6_12_91",
      "1991/06/12",        // year first only with hyphens
      "1991-6-120",
      "91-06-12",          // a two-digit year never comes first
      "0000-01-01",
      "+6-12-91",
      "6-12-9\xb2",        // a code page 437 superscript 2 is no digit
      "6-12-91\0"s,
  };
  // clang-format on
  for (const auto& text : cases) {
    EXPECT_EQ(read_ride_date(text), std::nullopt) << text;
  }
}

TEST(RideDate, IsoWeekAtTheEdgesOfTheYear) {
  const struct {
    CalendarDate date;
    IsoWeek week;
    // clang-format off
  } cases[] = {
      {{2026, 12, 14}, {2026, 51}},
      {{2026, 1, 1}, {2026, 1}},    // a Thursday: week 1 of its own year
      {{2021, 1, 3}, {2020, 53}},   // a Sunday: still the last week of 2020
      {{2021, 1, 4}, {2021, 1}},    // the Monday after it
      {{2005, 1, 1}, {2004, 53}},
      {{2008, 12, 29}, {2009, 1}},  // a Monday whose Thursday is in 2009
      {{2024, 12, 30}, {2025, 1}},
      {{2020, 12, 31}, {2020, 53}},
      {{1991, 6, 12}, {1991, 24}},
      {{2027, 1, 1}, {2026, 53}},   // a Friday after a year that began on a Thursday
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(iso_week(c.date), c.week) << date_text(c.date);
  }
}

}  // namespace
}  // namespace velotrak
