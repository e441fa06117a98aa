/*
 * Feeds date_range_of the optional year, from and to texts and checks the variant it returns,
 * which holds either a DateRange or an error text. Accepted and refused inputs sit in separate
 * tables, so each loop first asserts which alternative is held and only then reads it with
 * std::get. The last test builds DateRange values directly and checks bounded and contains.
 */
#include "tools/reports/date_range.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velotrak {
namespace {

using Text = std::optional<std::string_view>;

TEST(DateRange, YearFromAndToAsTheyAreTyped) {
  const struct {
    Text year, from, to;
    // An empty optional is an open end: a from of 2026-06-01 alone gives a start and no end.
    std::optional<CalendarDate> start, end;
  } cases[] = {
      {"2026", {}, {}, CalendarDate{2026, 1, 1}, CalendarDate{2026, 12, 31}},
      {"0001", {}, {}, CalendarDate{1, 1, 1}, CalendarDate{1, 12, 31}},
      {{}, "2026-06-01", {}, CalendarDate{2026, 6, 1}, {}},
      {{}, {}, "6-30-26", {}, CalendarDate{2026, 6, 30}},
      {{}, "6/1/1991", "1991-06-01", CalendarDate{1991, 6, 1}, CalendarDate{1991, 6, 1}},
      {{}, {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    const auto range = date_range_of(c.year, c.from, c.to);
    // The streamed std::get runs only if the assertion fails, when the variant does hold the
    // string; on success it would throw.
    ASSERT_TRUE(std::holds_alternative<DateRange>(range)) << std::get<std::string>(range);
    EXPECT_EQ(std::get<DateRange>(range).from, c.start);
    EXPECT_EQ(std::get<DateRange>(range).to, c.end);
  }
}

TEST(DateRange, RefusesWhatIsNoYearNoDateOrNoRange) {
  const struct {
    Text year, from, to;
    // A refused value is quoted as typed, but the order message shows both dates in ISO form:
    // 6-1-26 comes out as 2026-06-01.
    const char* message;
  } cases[] = {
      {"26", {}, {}, "velotrak: invalid value '26' for '--year'"},
      {"0000", {}, {}, "velotrak: invalid value '0000' for '--year'"},
      {"20261", {}, {}, "velotrak: invalid value '20261' for '--year'"},
      {"2o26", {}, {}, "velotrak: invalid value '2o26' for '--year'"},
      {{}, "2026-13-01", {}, "velotrak: invalid value '2026-13-01' for '--from'"},
      {{}, {}, "yesterday", "velotrak: invalid value 'yesterday' for '--to'"},
      {{}, "2-29-2025", {}, "velotrak: invalid value '2-29-2025' for '--from'"},
      {"2026", "2026-06-01", {}, "velotrak: '--year' cannot be combined with '--from' or '--to'"},
      {"2026", {}, "2026-06-01", "velotrak: '--year' cannot be combined with '--from' or '--to'"},
      {{}, "2026-06-02", "6-1-26", "velotrak: '--from' 2026-06-02 is after '--to' 2026-06-01"},
  };
  for (const auto& c : cases) {
    const auto range = date_range_of(c.year, c.from, c.to);
    ASSERT_TRUE(std::holds_alternative<std::string>(range)) << c.message;
    EXPECT_EQ(std::get<std::string>(range), c.message);
  }
}

TEST(DateRange, ContainsBothEnds) {
  const DateRange range{CalendarDate{2026, 6, 1}, CalendarDate{2026, 6, 30}};
  EXPECT_TRUE(range.bounded());
  // Both ends belong to the range; May 31 and July 1, one day outside, do not.
  EXPECT_FALSE(range.contains({2026, 5, 31}));
  EXPECT_TRUE(range.contains({2026, 6, 1}));
  EXPECT_TRUE(range.contains({2026, 6, 30}));
  EXPECT_FALSE(range.contains({2026, 7, 1}));
  const DateRange open_end{CalendarDate{2026, 6, 1}, std::nullopt};
  EXPECT_TRUE(open_end.contains({9999, 12, 31}));
  EXPECT_FALSE(DateRange{}.bounded());
  EXPECT_TRUE(DateRange{}.contains({1, 1, 1}));
}

}  // namespace
}  // namespace velotrak
