/*
 * Checks how a reader turns date-time text into seconds since 1970 in UTC, or into no value when
 * it refuses the text. Each test keeps one reader for all its texts, so anything remembered from
 * one read could show in the next.
 */
#include "tools/recordings/date_time_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace velotrak {
namespace {

constexpr double june_12 = 1781222400.0;  // 2026-06-12T00:00:00Z

TEST(DateTimeReaderTest, ReadsXmlSchemaTimes) {
  struct Row {
    const char* text;
    std::optional<double> seconds;
  };
  // An offset is subtracted: 07:00:00.5-05:30 is 12:30:00.5 UTC, and 00:30+01:00 falls at 23:30
  // the day before, hence june_12 - 1800.
  const Row rows[] = {
      {"2026-06-12T07:00:00Z", june_12 + 7 * 3600},
      {"2026-06-12T07:00:00", june_12 + 7 * 3600},
      {" \n2026-06-12T07:00:00.25Z\t", june_12 + 7 * 3600 + 0.25},
      {"2026-06-12T07:00:00+02:00", june_12 + 5 * 3600},
      {"2026-06-12T07:00:00.5-05:30", june_12 + 12.5 * 3600 + 0.5},
      {"2026-06-12T00:30:00+01:00", june_12 - 1800},
      {"2024-02-29T23:59:59Z", 1709251199.0},
      // A leap second belongs to the day it ends.
      {"1999-12-31T23:59:60Z", 946684799.0},
      {"2016-12-31T23:59:60.5Z", 1483228799.5},
      {"2016-12-31T23:58:60Z", std::nullopt},
      {"2026-02-29T07:00:00Z", std::nullopt},
      {"2026-06-31T07:00:00Z", std::nullopt},
      {"2026-13-01T07:00:00Z", std::nullopt},
      {"2026-06-12T24:00:00Z", std::nullopt},
      {"2026-06-12T07:60:00Z", std::nullopt},
      {"2026-06-12 07:00:00Z", std::nullopt},
      {"2026-6-12T07:00:00Z", std::nullopt},
      {"2026-06-12T07:00Z", std::nullopt},
      {"2026-06-12T07:00:00.Z", std::nullopt},
      {"2026-06-12T07:00:00+2:00", std::nullopt},
      {"2026-06-12T07:00:00+15:00", std::nullopt},
      {"2026-06-12T07:00:00 Z", std::nullopt},
      {"2026-06-12T07:00:00ZZ", std::nullopt},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
  };
  DateTimeReader reader;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::optional<double> seconds = reader.read(row.text);
    // ASSERT ends the test on a mismatch, so past it a value read means the row holds one to
    // dereference.
    ASSERT_EQ(seconds.has_value(), row.seconds.has_value());
    if (seconds) {
      // Doubles of this size lie about 2.4e-7 apart, so the tolerance spans only a few steps.
      EXPECT_NEAR(*seconds, *row.seconds, 1e-6);
    }
  }
}

TEST(DateTimeReaderTest, TheDayCacheFollowsTheDay) {
  DateTimeReader reader;
  EXPECT_EQ(reader.read("2026-06-12T23:59:59Z"), june_12 + 86399);
  EXPECT_EQ(reader.read("2026-06-13T00:00:00Z"), june_12 + 86400);
  EXPECT_EQ(reader.read("2026-06-12T00:00:01Z"), june_12 + 1);
  // A refused date between two reads of June 12 must leave nothing behind that shifts the second.
  EXPECT_EQ(reader.read("2026-02-30T00:00:01Z"), std::nullopt);
  EXPECT_EQ(reader.read("2026-06-12T00:00:02Z"), june_12 + 2);
}

}  // namespace
}  // namespace velotrak
