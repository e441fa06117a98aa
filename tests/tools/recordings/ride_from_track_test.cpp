#include "tools/recordings/ride_from_track.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/recordings/track_files.h"

namespace velotrak {
namespace {

TEST(RideFromTrackTest, CommentFromName) {
  struct Row {
    std::string name;
    std::string comment;
  };
  const Row rows[] = {
      {"Morning ride", "Morning ride"},
      {"  \t Lake\n\n  loop \r\n", "Lake loop"},
      {"Caf\xc3\xa9 \xc2\xbd day", "Caf\x82 \xab day"},  // é and ½ have bytes
      {"\xe2\x82\xac 5 \xe6\x97\xa5", "? 5 ?"},          // € and 日 have none
      {"bad \xff\xfe bytes \xc3", "bad ?? bytes ?"},     // invalid UTF-8
      {"over\xc0\xaflong", "over??long"},                // overlong '/'
      {"say \"hi\"", "say 'hi'"},
      {"bell\x07 tab\x1a \xe2\x98\xba", "bell? tab? ?"},  // controls, and ☺ (0x01)
      {"no\xc2\xa0"
       "break",
       "no break"},  // NBSP is white space
      {std::string(68, 'a') + " bc", std::string(68, 'a') + " "},
      {std::string(80, 'x'), std::string(69, 'x')},
      {"\xc3\xa9" + std::string(70, 'y'), "\x82" + std::string(68, 'y')},
      {" \n ", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(comment_from_name(row.name), row.comment) << row.name;
  }
}

TEST(RideFromTrackTest, TheDateIsLocal) {
  const double late_evening = 1781307000.0;  // 2026-06-12T23:30:00Z
  struct Row {
    const char* zone;
    const char* date;
  };
  const Row rows[] = {
      {"UTC0", "06-12-2026"},
      {"JST-9", "06-13-2026"},  // Tokyo: the next morning
      {"EST5EDT,M3.2.0,M11.1.0", "06-12-2026"},
      {"<-12>12", "06-12-2026"},
      {"<+14>-14", "06-13-2026"},
  };
  for (const Row& row : rows) {
    testing::TimeZone zone(row.zone);
    EXPECT_EQ(local_date_text(late_evening), row.date) << row.zone;
  }
  testing::TimeZone samoa("<-11>11");
  TrackSummary summary;
  summary.start_time = 1781258400.0;  // 2026-06-12T10:00:00Z
  EXPECT_EQ(ride_from_track(summary, DistanceUnit::kilometres, 0.0f, "").date, "06-11-2026");
}

TEST(RideFromTrackTest, FiguresInTheUnitAndTheOdometer) {
  TrackSummary summary;
  summary.distance_m = 16093.44;
  summary.moving_s = 5400;
  summary.average_speed = 16093.44 / 5400;
  summary.max_speed = 10.0;
  const RideRecord miles = ride_from_track(summary, DistanceUnit::miles, 100.5f, "c");
  EXPECT_FLOAT_EQ(miles.trip_distance, 10.0f);
  EXPECT_FLOAT_EQ(miles.odometer, 110.5f);
  EXPECT_FLOAT_EQ(miles.total_time, 1.5f);
  EXPECT_FLOAT_EQ(miles.average_speed, 10.0f / 1.5f);
  EXPECT_FLOAT_EQ(miles.max_speed, 36.0f / 1.609344f);
  const RideRecord km = ride_from_track(summary, DistanceUnit::kilometres, 0.0f, "c");
  EXPECT_FLOAT_EQ(km.trip_distance, 16.09344f);
  EXPECT_FLOAT_EQ(km.max_speed, 36.0f);
}

TEST(RideFromTrackTest, SummaryLineShowsTheCommentInUtf8) {
  RideRecord ride;
  ride.date = "06-12-2026";
  ride.trip_distance = 42.305f;
  ride.total_time = 1.516f;
  ride.comments = "Caf\x82 ride";
  EXPECT_EQ(ride_summary(ride, DistanceUnit::kilometres),
            "06-12-2026  42.31 km  1.52 h  Café ride");
  ride.comments.clear();
  EXPECT_EQ(ride_summary(ride, DistanceUnit::miles), "06-12-2026  42.31 mi  1.52 h");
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
