/*
 * Checks the step from a merged recording to a stored ride: rounding and units, range limits, the
 * local date, the odometer chain, the key that recognises a ride again, and the summary line.
 * ride_record_of either returns a record or fills in the reason, and chain_odometer sets the
 * odometer afterwards from the previous ride's value.
 */
#include "tools/recordings/ride_from_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "tools/recordings/import_fakes.h"

namespace velotrak {
namespace {

using testing::FixedZone;

// Distance is in metres, time in seconds and speed in metres per second, so the rows below also
// exercise the conversion to kilometres or miles and hours.
RecordedRide figures(double metres, double seconds, double max_speed = 0.0) {
  RecordedRide ride;
  ride.start_time = 1781247600.0;  // 2026-06-12T07:00:00Z
  ride.distance_m = metres;
  ride.time_s = seconds;
  ride.max_speed = max_speed;
  return ride;
}

// The numbers as a rider types them, and so as the data file writes them:
// a search for 92.73 finds the ride.
TEST(RideFromTrackTest, NumbersAsARiderTypesThem) {
  struct Row {
    double metres, seconds, max_speed;
    DistanceUnit unit;
    const char* trip;
    const char* time;
    const char* average;
    const char* max;
  };
  // The average comes from the unrounded figures: 32 m in 32 s is 1 m/s, or 3.6 km/h, while the
  // rounded .03 and .01 would give 3. In the third row 4 m rounds to a trip of 0, yet the average
  // is still 1.4. The last trip has only seven digits, as many as a float holds reliably.
  const Row rows[] = {
      {92729.61, 11520.0, 12.3456, DistanceUnit::kilometres, "92.73", "3.2", "29", "44.4"},
      {32.0, 32.0, 1.0, DistanceUnit::kilometres, ".03", ".01", "3.6", "3.6"},
      {4.0, 10.0, 0.4, DistanceUnit::kilometres, "0", "0", "1.4", "1.4"},
      {16093.44, 5400.0, 10.0, DistanceUnit::miles, "10", "1.5", "6.7", "22.4"},
      {1234567.0, 0.0, 0.0, DistanceUnit::kilometres, "1234.57", "0", "0", "0"},
      {123456789.0, 3600.0, 0.0, DistanceUnit::kilometres, "123456.8", "1", "123456.8", "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.metres);
    std::string why;
    const std::optional<RideRecord> ride = ride_record_of(
        figures(row.metres, row.seconds, row.max_speed), row.unit, FixedZone(), "c", why);
    ASSERT_TRUE(ride) << why;
    EXPECT_EQ(file_form(ride->trip_distance), row.trip);
    EXPECT_EQ(file_form(ride->total_time), row.time);
    EXPECT_EQ(file_form(ride->average_speed), row.average);
    EXPECT_EQ(file_form(ride->max_speed), row.max);
    // The odometer stays 0 here because it depends on the ride before, which only chain_odometer
    // is given.
    EXPECT_EQ(ride->odometer, 0.0f);
    EXPECT_EQ(ride->comments, "c");
  }
}

TEST(RideFromTrackTest, NumbersTheDataFileCannotHoldRefuseTheRide) {
  constexpr double huge = 1e308;
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Row {
    RecordedRide figures;
    const char* why;
  };
  // Limits apply after conversion to float: 4e41 m is 4e38 km, above the largest float of about
  // 3.4e38. In the last row distance and time both fit, but their quotient does not.
  const Row rows[] = {
      {figures(huge, 3600.0), "distance out of range"},
      {figures(4e41, 3600.0), "distance out of range"},
      {figures(std::nan(""), 3600.0), "distance out of range"},
      {figures(1000.0, huge), "time out of range"},
      {figures(1000.0, inf), "time out of range"},
      {figures(1000.0, 3600.0, inf), "speed out of range"},
      {figures(3e38, 1e-6), "speed out of range"},  // the average
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::string why;
    EXPECT_FALSE(ride_record_of(row.figures, DistanceUnit::kilometres, FixedZone(), "", why));
    EXPECT_EQ(why, row.why);
  }
  // Just within: the largest Single the file writes.
  std::string why;
  // 3.4e41 m is 3.4e38 km, and the time is 1e30 h, which keeps the average well within range.
  EXPECT_TRUE(ride_record_of(figures(3.4e41, 3600.0 * 1e30), DistanceUnit::kilometres, FixedZone(),
                             "", why))
      << why;
}

TEST(RideFromTrackTest, TheDateIsTheLocalDayOfTheStart) {
  struct Row {
    double hours;
    const char* date;
  };
  const double late_evening = 1781307000.0;  // 2026-06-12T23:30:00Z
  // Half an hour east lands exactly on midnight, which already belongs to the 13th; 23.5 hours
  // west lands on 00:00 of the 12th, which still belongs to that day.
  const Row rows[] = {{0, "06-12-2026"},   {9, "06-13-2026"},     {-5, "06-12-2026"},
                      {0.5, "06-13-2026"}, {-23.5, "06-12-2026"}, {14, "06-13-2026"}};
  for (const Row& row : rows) {
    RecordedRide ride = figures(1000, 100);
    ride.start_time = late_evening;
    std::string why;
    EXPECT_EQ(ride_record_of(ride, DistanceUnit::kilometres, FixedZone(row.hours), "", why)->date,
              row.date)
        << row.hours;
  }
}

TEST(RideFromTrackTest, TheOdometerRunsOnFromThePreviousRide) {
  RideRecord ride;
  ride.trip_distance = 9.0f;
  ASSERT_TRUE(chain_odometer(ride, 1000.1f));
  EXPECT_EQ(file_form(ride.odometer), "1009.1");
  // A second call replaces the odometer instead of adding to it, so 9 + 0 gives 9 and not 1018.1.
  ASSERT_TRUE(chain_odometer(ride, 0.0f));
  EXPECT_EQ(file_form(ride.odometer), "9");
  ride.trip_distance = 3.4e38f;
  // Each operand fits a float, but their sum of 6.8e38 does not.
  EXPECT_FALSE(chain_odometer(ride, 3.4e38f));
}

TEST(RideFromTrackTest, TheRecordingKeyComparesAsARiderTypes) {
  const RideRecord typed{"06-12-2026", 30.04f, 1000.0f, 92.72961f, 20.0f, 3.202499f, "old"};
  const RideRecord rounded_ride{"06-12-2026", 30.0f, 0.0f, 92.73f, 0.0f, 3.2f, ""};
  // Equal keys need equal rounded values: 30.04 becomes 30, 92.72961 becomes 92.73 and 3.202499
  // becomes 3.2. The odometer, the average and the comment differ as well, so they take no part in
  // the key.
  EXPECT_EQ(recording_key(typed), recording_key(rounded_ride));
  struct Row {
    const char* what;
    void (*change)(RideRecord&);
  };
  const Row rows[] = {
      {"the date", [](RideRecord& r) { r.date = "06-13-2026"; }},
      {"the trip", [](RideRecord& r) { r.trip_distance = 92.74f; }},
      {"the time", [](RideRecord& r) { r.total_time = 3.21f; }},
      {"the maximum speed", [](RideRecord& r) { r.max_speed = 30.1f; }},
  };
  for (const Row& row : rows) {
    RideRecord other = rounded_ride;
    row.change(other);
    EXPECT_NE(recording_key(typed), recording_key(other)) << row.what;
  }
}

TEST(RideFromTrackTest, SummaryLineShowsTheCommentInUtf8) {
  RideRecord ride;
  ride.date = "06-12-2026";
  ride.trip_distance = 42.305f;
  ride.total_time = 1.516f;
  // The space after \x82 ends the hex escape; a hex digit there would be read as part of it.
  ride.comments = "Caf\x82 ride";
  EXPECT_EQ(ride_summary(ride, DistanceUnit::kilometres),
            "06-12-2026  42.31 km  1.52 h  Café ride");
  ride.comments.clear();
  // An empty comment also drops the spaces before it, and the unit only changes the label: the
  // stored 42.31 is not converted.
  EXPECT_EQ(ride_summary(ride, DistanceUnit::miles), "06-12-2026  42.31 mi  1.52 h");
  ride.trip_distance = 3.4e38f;
  // The nearest float lies just under 3.4e38, so its plain decimal form begins with 3399999.
  EXPECT_TRUE(ride_summary(ride, DistanceUnit::miles).starts_with("06-12-2026  3399999"));
}

TEST(RideFromTrackTest, UnitsAndBaseNames) {
  EXPECT_EQ(parse_distance_unit("km"), DistanceUnit::kilometres);
  EXPECT_EQ(parse_distance_unit("mi"), DistanceUnit::miles);
  EXPECT_EQ(parse_distance_unit("MI"), std::nullopt);
  EXPECT_EQ(base_name("rides/2026/a.gpx"), "a.gpx");
  EXPECT_EQ(base_name("C:\\rides\\b.tcx"), "b.tcx");
  EXPECT_EQ(base_name("c.fit"), "c.fit");
}

}  // namespace
}  // namespace velotrak
