/*
 * Checks that today_text turns the date a Clock reports into month-day-year text, using a clock
 * whose date each row sets.
 */
#include "console/today_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velotrak {
namespace {

class FixedDate : public Clock {
 public:
  explicit FixedDate(LocalDate date) : date_(date) {}
  std::chrono::steady_clock::time_point now() const override { return {}; }
  LocalDate today() const override { return date_; }

 private:
  LocalDate date_;
};

// Dates are given as year, month, day. Single digits are padded: 1991, 3, 7 becomes "03-07-1991".
TEST(TodayText, MonthDayAndFourDigitYear) {
  // clang-format off
  const std::vector<std::pair<LocalDate, std::string>> rows = {
      {{1999, 12, 31}, "12-31-1999"}, {{2000, 1, 1}, "01-01-2000"},
      {{1991, 3, 7}, "03-07-1991"},   {{2100, 2, 28}, "02-28-2100"},
      {{1899, 11, 5}, "11-05-1899"},
  };
  // clang-format on
  for (const auto& [date, text] : rows) EXPECT_EQ(today_text(FixedDate(date)), text);
}

}  // namespace
}  // namespace velotrak
