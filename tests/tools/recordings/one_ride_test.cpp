// One recording is one ride of the log, and only rides become rides: the
// made cases of each rule, through a whole import.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/recordings/fit_rides_fixture.h"
#include "tools/recordings/great_circle.h"
#include "tools/recordings/import_fakes.h"
#include "tools/recordings/import_run.h"
#include "tools/recordings/track_files.h"

namespace velotrak {
namespace {

using testing::FitBuilder;
using testing::FitRecordFields;
using testing::FitSessionFields;
using testing::Route;

constexpr std::int64_t t0 = 1781247600;  // 2026-06-12T07:00:00Z, testing::ride_start

using Import = testing::ImportRun;
using testing::ride;
using testing::session;

// A duathlon: a run of 1.8 km, then a ride of 18 km.
std::string duathlon() {
  FitBuilder fit;
  fit.file_id(FitFileType::activity, t0);
  ride(fit, t0, 600, 3.0, 0.0);
  ride(fit, t0 + 601, 3600, 5.0, 1800.0);
  fit.session(session(t0, 600, 1800, FitSport::running));
  fit.session(session(t0 + 601, 3600, 18000, FitSport::cycling));
  return fit.bytes();
}

// A TCX multisport session: a ride of 3 km, a run of 1.8 km, a ride of
// 3.6 km; after a run two days before where `days` (a ride and its session
// of different dates).
std::string tcx_multisport(bool days = false) {
  const auto activity = [](const char* sport, double start, double speed) {
    testing::TcxOptions options;
    options.sport = sport;
    const std::string tcx = testing::tcx_document(Route(start).ride(600, speed), options);
    const std::size_t from = tcx.find("<Activity ");
    return tcx.substr(from, tcx.find("</Activities>") - from);
  };
  const std::string whole = testing::tcx_document(Route().ride(600, 5.0), {});
  const double t = testing::ride_start;
  return whole.substr(0, whole.find("<Activities>")) +
         "<Activities><MultiSportSession><Id>2026-06-12T07:00:00Z</Id><FirstSport>" +
         (days ? activity("Running", t - 2 * 86400, 3.0) + "</FirstSport><NextSport>" : "") +
         activity("Biking", t, 5.0) + (days ? "</NextSport>" : "</FirstSport>") + "<NextSport>" +
         activity("Running", t + 700, 3.0) + "</NextSport><NextSport>" +
         activity("Biking", t + 1400, 6.0) +
         "</NextSport></MultiSportSession></Activities></TrainingCenterDatabase>";
}

// The first import adds the ride; the second, in the other way, finds it
// in the data file at its line.
TEST(OneRideTest, ARideAlreadyInTheFileInAnyOfItsForms) {
  struct Case {
    const char* what;
    std::string file, recording;
    DistanceUnit first_unit, second_unit;
    bool first_all, second_all;
  };
  const std::string gpx = testing::gpx_of(Route().ride(3600, 5.0), "Lake");
  const Case cases[] = {
      {"km, then miles", "ride.gpx", gpx, DistanceUnit::kilometres, DistanceUnit::miles, false,
       false},
      {"miles, then km", "ride.gpx", gpx, DistanceUnit::miles, DistanceUnit::kilometres, false,
       false},
      {"the bike leg, then every sport", "tri.fit", duathlon(), DistanceUnit::kilometres,
       DistanceUnit::kilometres, false, true},
      {"every sport, then the bike leg", "tri.fit", duathlon(), DistanceUnit::kilometres,
       DistanceUnit::kilometres, true, false},
      {"every sport in miles, then the bike leg in km", "tri.fit", duathlon(), DistanceUnit::miles,
       DistanceUnit::kilometres, true, false},
      {"TCX: the bike legs, then every sport", "multi.tcx", tcx_multisport(),
       DistanceUnit::kilometres, DistanceUnit::kilometres, false, true},
      {"TCX: every sport, then the bike legs", "multi.tcx", tcx_multisport(),
       DistanceUnit::kilometres, DistanceUnit::kilometres, true, false},
      {"TCX over days: the bike legs, then every sport", "multi.tcx", tcx_multisport(true),
       DistanceUnit::kilometres, DistanceUnit::kilometres, false, true},
      {"TCX over days: every sport, then the bike legs", "multi.tcx", tcx_multisport(true),
       DistanceUnit::kilometres, DistanceUnit::kilometres, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Import import;
    import.data.rides.push_back({"05-01-2026", 30.0f, 1000.0f, 20.0f, 15.0f, 1.25f, "Typed"});
    import.files.files[c.file] = c.recording;
    import.options.unit = c.first_unit;
    import.options.all_sports = c.first_all;
    ASSERT_EQ(import.run({c.file}), 0) << import.console.err;
    ASSERT_EQ(import.data.rides.size(), 2u) << import.console.out;
    import.options.unit = c.second_unit;
    import.options.all_sports = c.second_all;
    ASSERT_EQ(import.run({c.file}), 0) << import.console.err;
    EXPECT_EQ(import.data.rides.size(), 2u) << import.console.out;
    EXPECT_TRUE(
        import.console.out.starts_with(c.file + ": skipped (already in RideInfo.dat, line 2) "))
        << import.console.out;
  }
}

// The date as the rider retyped it is the same date.
TEST(OneRideTest, DatesAreComparedAsDates) {
  for (const char* typed : {"6-12-26", "06/12/2026", "2026-06-12", " 6.12.26"}) {
    SCOPED_TRACE(typed);
    Import import;
    import.files.files["ride.gpx"] = testing::gpx_of(Route().ride(3600, 5.0), "Lake");
    ASSERT_EQ(import.run({"ride.gpx"}), 0);
    import.data.rides.back().date = typed;
    ASSERT_EQ(import.run({"ride.gpx"}), 0);
    EXPECT_EQ(import.data.rides.size(), 1u) << import.console.out;
  }
}

// Recordings of one ride in one import (the device's FIT and what Strava
// exported of it, two devices on one bicycle) are one ride: the device's
// own figures first. A ride 6% longer, or started two minutes later, is
// another.
TEST(OneRideTest, TheSameRideInSeveralFormsWithinOneImport) {
  FitBuilder fit;
  fit.file_id(FitFileType::activity, t0);
  ride(fit, t0, 3600, 5.0, 0.0);
  fit.session(session(t0, 3600, 18100, FitSport::cycling));
  Import import;
  auto& files = import.files.files;
  files["strava.gpx"] = testing::gpx_of(Route(t0 + 20).ride(3580, 5.0), "Strava");
  files["strava.tcx"] = testing::tcx_of(Route(t0 + 5).ride(3590, 5.0), "Strava");
  files["device.fit"] = fit.bytes();
  files["longer.gpx"] = testing::gpx_of(Route(t0 + 30).ride(3600, 5.3), "Longer");
  files["later.gpx"] = testing::gpx_of(Route(t0 + 120).ride(3600, 5.0), "Later");
  ASSERT_EQ(import.run({"strava.gpx", "strava.tcx", "device.fit", "longer.gpx", "later.gpx"}), 0)
      << import.console.err;
  EXPECT_EQ(import.console.out,
            "device.fit: added 06-12-2026  18.10 km  1.00 h  device.fit\n"
            "strava.tcx: skipped (the same ride as device.fit) 06-12-2026  17.95 km  1.00 h  "
            "Strava\n"
            "strava.gpx: skipped (the same ride as device.fit) 06-12-2026  17.90 km  0.99 h  "
            "Strava\n"
            "longer.gpx: added 06-12-2026  19.08 km  1.00 h  Longer\n"
            "later.gpx: added 06-12-2026  18.00 km  1.00 h  Later\n"
            "3 added, 2 skipped, 0 failed\n");
}

// A clock that could not have been right refuses the recording; one that
// was leaves the ride on its day.
TEST(OneRideTest, WrongClocks) {
  struct Case {
    const char* what;
    double start;
    double seconds;  // of riding at 5 m/s; 0: three points at one time
    const char* error;
  };
  const double day = 86400.0;
  const Case cases[] = {
      {"a dead clock's 1901", -2147483648.0, 600, "the device's clock was wrong (1901-12-13)"},
      {"before satellites dated", 315964800.0 - day, 600,
       "the device's clock was wrong (1980-01-05)"},
      {"the first day of satellite time", 315964800.0, 600, nullptr},
      {"tomorrow", t0 + day, 600, nullptr},
      {"after tomorrow", t0 + 2 * day, 600, "the device's clock was wrong (2026-06-14)"},
      {"every point at one time", t0, 0, "the device's clock was wrong (2026-06-12)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Import import;
    import.options.now = t0 + 3600;
    std::string gpx;
    if (c.seconds > 0) {
      gpx = testing::gpx_of(Route(c.start).ride(c.seconds, 5.0), "Ride");
    } else {
      const std::string point =
          "<trkpt lat=\"1\" lon=\"1\"><time>2026-06-12T07:00:00Z</time></trkpt>";
      gpx = "<gpx><trk><trkseg>" + point + point + point + "</trkseg></trk></gpx>";
    }
    import.files.files["ride.gpx"] = gpx;
    const int status = import.run({"ride.gpx"});
    if (c.error) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(import.console.err, std::string("velotrak: ride.gpx: ") + c.error + "\n");
      EXPECT_TRUE(import.data.rides.empty());
    } else {
      EXPECT_EQ(status, 0) << import.console.err;
      EXPECT_EQ(import.data.rides.size(), 1u);
    }
  }
  // A leap second ends its day: a ride of its last seconds is of that day.
  Import import;
  import.files.files["leap.gpx"] =
      "<gpx><trk><trkseg>"
      "<trkpt lat=\"0\" lon=\"0\"><time>2016-12-31T23:59:30Z</time></trkpt>"
      "<trkpt lat=\"0\" lon=\"0.001\"><time>2016-12-31T23:59:60Z</time></trkpt>"
      "</trkseg></trk></gpx>";
  ASSERT_EQ(import.run({"leap.gpx"}), 0) << import.console.err;
  EXPECT_EQ(import.data.rides.at(0).date, "12-31-2016");
}

// What holds no ride says so in one line, with the status of success.
TEST(OneRideTest, OnlyRidesBecomeRides) {
  FitBuilder only_id;
  only_id.file_id(FitFileType::activity, t0);
  FitBuilder sensor_test;  // 15 s of records without distance or position
  sensor_test.file_id(FitFileType::activity, t0);
  for (int i = 0; i < 15; ++i) sensor_test.record(FitRecordFields(t0 + i));
  Import import;
  auto& files = import.files.files;
  files["id.fit"] = only_id.bytes();
  files["sensor.fit"] = sensor_test.bytes();
  files["route.gpx"] = "<gpx><rte><rtept lat=\"1\" lon=\"2\"/></rte></gpx>";
  files["waypoints.gpx"] = "<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>";
  files["tri.fit"] = duathlon();
  ASSERT_EQ(import.run({"id.fit", "sensor.fit", "route.gpx", "waypoints.gpx", "tri.fit"}), 0)
      << import.console.err;
  EXPECT_EQ(import.console.out,
            "id.fit: skipped (empty)\n"
            "sensor.fit: skipped (empty)\n"
            "route.gpx: skipped (a route, not a ride)\n"
            "waypoints.gpx: skipped (a route, not a ride)\n"
            "tri.fit: added 06-12-2026  18.00 km  1.00 h  tri.fit  (its run left out)\n"
            "1 added, 4 skipped, 0 failed\n");
}

}  // namespace
}  // namespace velotrak
