// The rides of FIT files built in the test, read as the import reads a
// recording (read_recording), in every layout a device may write.
#include "tools/recordings/fit_rides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/recordings/fit_rides_fixture.h"
#include "tools/recordings/import_fakes.h"
#include "tools/recordings/recording_reader.h"
#include "tools/recordings/track_files.h"

namespace velotrak {
namespace {

using testing::FitBuilder;
using testing::FitLayout;
using testing::FitRecordFields;
using testing::FitSessionFields;
using testing::metres_per_degree;
using testing::ride;
using testing::session;

constexpr std::int64_t t0 = 1781247600;  // 2026-06-12T07:00:00Z

// A one-session activity: 600 s at 5 m/s in the records; the device
// counted 620 s and 3100 m.
std::string activity(FitLayout layout = {}) {
  FitBuilder fit(layout);
  fit.file_id(FitFileType::activity, t0);
  ride(fit, t0, 600, 5.0);
  fit.session(session(t0, 620, 3100).max_speed(9.0));
  return fit.bytes();
}

RecordingOutcome read(const std::string& bytes, bool all_sports = false) {
  testing::MemoryFiles files(1000);
  files.files["ride.fit"] = bytes;
  return read_recording("ride.fit", files, testing::FixedZone(), all_sports);
}

void expect_ride(const RecordingOutcome& outcome, double start, double metres, double seconds,
                 double max_speed) {
  ASSERT_FALSE(outcome.error) << outcome.error->reason;
  ASSERT_EQ(outcome.rides.size(), 1u);
  const RecordedRide& ride = outcome.rides[0];
  EXPECT_DOUBLE_EQ(ride.start_time, start);
  EXPECT_NEAR(ride.distance_m, metres, 0.01);
  EXPECT_NEAR(ride.time_s, seconds, 0.001);
  EXPECT_NEAR(ride.max_speed, max_speed, 0.001);
  EXPECT_EQ(ride.comment, "");
}

// The session's distance and time; the maximum speed from the records'
// running distance, not the device's max_speed.
TEST(FitRidesTest, AnActivityGivesItsRideFromItsSession) {
  expect_ride(read(activity()), t0, 3100, 620, 5.0);
}

TEST(FitRidesTest, EveryLayoutGivesTheSameRide) {
  struct Row {
    const char* what;
    std::string bytes;
  };
  FitBuilder chained(FitLayout().big_endian());
  chained.file_id(FitFileType::activity, t0);
  ride(chained, t0, 300, 5.0);
  chained.next_file(FitLayout().compressed_timestamps());
  chained.file_id(FitFileType::activity, t0);
  ride(chained, t0 + 301, 299, 5.0, 1505.0);
  chained.session(session(t0, 620, 3100).max_speed(9.0));
  const Row rows[] = {
      {"big-endian definitions", activity(FitLayout().big_endian())},
      {"compressed timestamps", activity(FitLayout().compressed_timestamps())},
      {"developer fields", activity(FitLayout().developer_bytes(7))},
      {"definitions that change", activity(FitLayout().fixed_definitions(false))},
      {"a 12-byte header", activity(FitLayout().header_size(12))},
      {"a larger header", activity(FitLayout().header_size(20))},
      {"a header without its check", activity(FitLayout().header_check(FitLayout::Check::zero))},
      {"a chain of two files", chained.bytes()},
      {"gzipped", testing::gzip_of(activity())},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    expect_ride(read(row.bytes), t0, 3100, 620, 5.0);
  }
}

TEST(FitRidesTest, DamagedFilesAreRefused) {
  const std::string whole = activity();
  struct Row {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Row rows[] = {
      {"cut short before any record", whole.substr(0, 40), "FIT file cut short"},
      {"a wrong check", activity(FitLayout().file_check(FitLayout::Check::wrong)),
       "damaged FIT file: wrong checksum"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const RecordingOutcome outcome = read(row.bytes);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->reason, row.reason);
    EXPECT_TRUE(outcome.rides.empty());
  }
}

// A file cut short (a battery that died) gives the ride of its records up
// to the cut; damage after the session and activity leaves the ride whole.
// Each says so in a warning.
TEST(FitRidesTest, WhatADamagedFileStillGives) {
  const std::string whole = activity();
  RecordingOutcome cut = read(whole.substr(0, whole.size() / 2));
  ASSERT_FALSE(cut.error) << cut.error->reason;
  ASSERT_EQ(cut.rides.size(), 1u);
  EXPECT_GT(cut.rides[0].distance_m, 1000.0);
  EXPECT_LT(cut.rides[0].distance_m, 2000.0);
  ASSERT_EQ(cut.warnings.size(), 1u);
  EXPECT_TRUE(cut.warnings[0].starts_with("cut short at ")) << cut.warnings[0];
  EXPECT_TRUE(cut.warnings[0].ends_with(": the ride up to there")) << cut.warnings[0];

  FitBuilder fit;
  fit.file_id(FitFileType::activity, t0);
  ride(fit, t0, 600, 5.0);
  fit.session(session(t0, 620, 3100).max_speed(9.0));
  fit.activity(testing::FitActivityFields().total_timer_time(620));
  fit.raw(std::string("\x40\0\2\24\0\0", 6));  // a definition of byte order 2
  const RecordingOutcome garbage = read(fit.bytes());
  ASSERT_FALSE(garbage.error) << garbage.error->reason;
  expect_ride(garbage, t0, 3100, 620, 5.0);
  EXPECT_EQ(garbage.warnings,
            (std::vector<std::string>{"damaged (bad message definition) after the ride's summary: "
                                      "the rest left out"}));
}

// An indoor ride: a wheel sensor's distance and no positions; a trainer
// without even that, whose only maximum is the device's.
TEST(FitRidesTest, IndoorRides) {
  FitBuilder wheel;
  wheel.file_id(FitFileType::activity, t0);
  ride(wheel, t0, 600, 6.0, 0.0, false, true);
  wheel.session(session(t0, 600, 3600));
  expect_ride(read(wheel.bytes()), t0, 3600, 600, 6.0);

  FitBuilder trainer;
  trainer.file_id(FitFileType::activity, t0);
  ride(trainer, t0, 600, 0.0, 0.0, false, false);
  trainer.session(session(t0, 2261.85, 0).max_speed(11.5));
  expect_ride(read(trainer.bytes()), t0, 0, 2261.85, 11.5);
}

TEST(FitRidesTest, OtherSportsAreSkippedUnlessAskedFor) {
  FitBuilder run;
  run.file_id(FitFileType::activity, t0);
  ride(run, t0, 600, 3.0);
  run.session(session(t0, 600, 1800, FitSport::running));
  RecordingOutcome outcome = read(run.bytes());
  EXPECT_FALSE(outcome.error);
  EXPECT_TRUE(outcome.rides.empty());
  EXPECT_EQ(outcome.skipped, (std::vector<SkipReason>{{"running", true}}));
  expect_ride(read(run.bytes(), true), t0, 1800, 600, 3.0);

  // A session of no sport, and e-biking, are taken.
  for (const std::optional<FitSport> sport :
       {std::optional<FitSport>(), std::optional<FitSport>(FitSport::generic),
        std::optional<FitSport>(FitSport::e_biking)}) {
    FitBuilder fit;
    fit.file_id(FitFileType::activity, t0);
    ride(fit, t0, 600, 3.0);
    fit.session(session(t0, 600, 1800, sport));
    expect_ride(read(fit.bytes()), t0, 1800, 600, 3.0);
  }
}

// A triathlon: swim, transition, bike, run. Only the bike counts, and its
// maximum speed comes from its own records, not from the faster finish of
// the run (a stretch at 12 m/s).
TEST(FitRidesTest, OfAMultisportFileOnlyTheCyclingSessions) {
  FitBuilder fit;
  fit.file_id(FitFileType::activity, t0);
  ride(fit, t0, 1200, 1.0);                  // swim
  ride(fit, t0 + 1201, 120, 2.0, 1200.0);    // transition
  ride(fit, t0 + 1322, 3600, 8.0, 1442.0);   // bike
  ride(fit, t0 + 4923, 1800, 3.0, 30242.0);  // run
  ride(fit, t0 + 6724, 30, 12.0, 35642.0);   // and its sprint
  fit.session(session(t0, 1200, 1200, FitSport::swimming));
  fit.session(session(t0 + 1201, 120, 240, FitSport::transition));
  fit.session(session(t0 + 1322, 3600, 28800));
  fit.session(session(t0 + 4923, 1831, 5760, FitSport::running));
  RecordingOutcome outcome = read(fit.bytes());
  expect_ride(outcome, t0 + 1322, 28800, 3600, 8.0);
  EXPECT_TRUE(outcome.skipped.empty());
  EXPECT_EQ(outcome.rides[0].left_out, "its swim, run and transition left out");
  // The same recording with every sport: for finding it in the data file.
  ASSERT_TRUE(outcome.rides[0].other_choice);
  EXPECT_NEAR(outcome.rides[0].other_choice->distance_m, 1200 + 240 + 28800 + 5760, 0.01);

  // Every sport: all four summed, and the sprint is the fastest stretch.
  outcome = read(fit.bytes(), true);
  expect_ride(outcome, t0, 1200 + 240 + 28800 + 5760, 1200 + 120 + 3600 + 1831, 12.0);
  EXPECT_TRUE(outcome.skipped.empty());

  // Two rides of one multisport file are summed.
  FitBuilder duathlon;
  duathlon.file_id(FitFileType::activity, t0);
  ride(duathlon, t0, 600, 7.0);
  ride(duathlon, t0 + 601, 600, 3.0, 4200.0);
  ride(duathlon, t0 + 1202, 600, 6.0, 6000.0);
  duathlon.session(session(t0, 600, 4200));
  duathlon.session(session(t0 + 601, 600, 1800, FitSport::running));
  duathlon.session(session(t0 + 1202, 600, 3600));
  expect_ride(read(duathlon.bytes()), t0, 7800, 1200, 7.0);
}

// The tags of a FIT ride: the device's total ascent, else its records'
// elevations; indoors by sub_sport, or by records without positions unless
// the sub_sport is of the road; a game; an e-bike.
TEST(FitRidesTest, WhatTheTagsOfARideComeFrom) {
  const auto with = [](std::optional<double> ascent, std::optional<unsigned> sub, FitSport sport,
                       bool positions, double climb_per_second) {
    FitBuilder fit;
    fit.file_id(FitFileType::activity, t0);
    for (int i = 0; i <= 600; ++i) {
      FitRecordFields record(t0 + i);
      if (positions) record.position(0.0, 5.0 * i / metres_per_degree);
      fit.record(record.distance(5.0 * i).altitude(100.0 + climb_per_second * i));
    }
    FitSessionFields totals = session(t0, 600, 3000, sport).total_ascent(ascent);
    if (sub) totals.sub_sport(static_cast<FitSubSport>(*sub));
    fit.session(totals);
    const RecordingOutcome outcome = read(fit.bytes());
    EXPECT_EQ(outcome.rides.size(), 1u);
    return outcome.rides.empty() ? RecordedRide() : outcome.rides[0];
  };
  RecordedRide ride = with(321, {}, FitSport::cycling, true, 0.5);
  EXPECT_EQ(ride.climb_m, 321.0);
  EXPECT_FALSE(ride.indoor || ride.virtual_ride || ride.ebike);
  ride = with({}, {}, FitSport::cycling, true, 0.5);  // the records' 300 m
  ASSERT_TRUE(ride.climb_m);
  EXPECT_NEAR(*ride.climb_m, 300.0, 1.0);
  EXPECT_TRUE(with({}, 6, FitSport::cycling, true, 0).indoor);
  EXPECT_TRUE(with({}, {}, FitSport::cycling, false, 0).indoor);
  EXPECT_FALSE(with({}, 7, FitSport::cycling, false, 0).indoor);  // a road ride of a wheel sensor
  EXPECT_TRUE(with({}, 58, FitSport::cycling, true, 0).virtual_ride);
  EXPECT_TRUE(with({}, {}, FitSport::e_biking, true, 0).ebike);
}

// A session without its timer time: the activity's, else its moving time,
// else its elapsed time.
TEST(FitRidesTest, ASessionWithoutTimerTime) {
  struct Case {
    const char* what;
    std::optional<double> activity_timer, moving, elapsed;
    double seconds;
  };
  const Case cases[] = {
      {"the activity's timer", 590, 580, 620, 590},
      {"the moving time", {}, 580, 620, 580},
      {"the elapsed time", {}, {}, 620, 620},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FitBuilder fit;
    fit.file_id(FitFileType::activity, t0);
    ride(fit, t0, 600, 5.0);
    if (!c.moving) {
      fit.session(session(t0, 600, 3000).total_timer_time({}).total_elapsed_time(c.elapsed));
    } else {
      // With total_moving_time (59), which the builder's session does not
      // write: timestamp, start_time, sport, total_distance,
      // total_elapsed_time, total_moving_time.
      using testing::fit_type::uint32;
      fit.definition(7, 18,
                     {{253, 4, uint32},
                      {2, 4, uint32},
                      {5, 1, testing::fit_type::enum_},
                      {9, 4, uint32},
                      {7, 4, uint32},
                      {59, 4, uint32}});
      fit.message(7, {testing::FitValue(t0 + 620 - fit_epoch), testing::FitValue(t0 - fit_epoch),
                      testing::FitValue(2), testing::FitValue(300000),
                      testing::FitValue(static_cast<std::int64_t>(*c.elapsed * 1000)),
                      testing::FitValue(static_cast<std::int64_t>(*c.moving * 1000))});
    }
    if (c.activity_timer) {
      fit.activity(testing::FitActivityFields().total_timer_time(c.activity_timer));
    }
    const RecordingOutcome outcome = read(fit.bytes());
    ASSERT_EQ(outcome.rides.size(), 1u);
    EXPECT_NEAR(outcome.rides[0].time_s, c.seconds, 0.001);
    EXPECT_NEAR(outcome.rides[0].distance_m, 3000, 0.01);
  }
}

// A device without a clock (its own seconds) is dated by its timestamp
// correlation, else by the file's time of creation.
TEST(FitRidesTest, TheDeviceSecondsDated) {
  const std::int64_t own = fit_epoch + 5000;  // the device's 5000th second
  const auto file = [&](bool correlation, std::optional<std::int64_t> created) {
    FitBuilder fit;
    fit.file_id(FitFileType::activity, created);
    if (correlation) {
      fit.definition(8, 162,
                     {{253, 4, testing::fit_type::uint32}, {1, 4, testing::fit_type::uint32}});
      // At t0 - 1000 the device counted 4000.
      fit.message(8, {testing::FitValue(t0 - 1000 - fit_epoch), testing::FitValue(4000)});
    }
    ride(fit, own, 600, 5.0);
    fit.session(session(own, 600, 3000));
    return read(fit.bytes());
  };
  RecordingOutcome outcome = file(true, {});
  ASSERT_EQ(outcome.rides.size(), 1u) << (outcome.error ? outcome.error->reason : "");
  EXPECT_DOUBLE_EQ(outcome.rides[0].start_time, t0);
  outcome = file(false, t0 + 60);
  ASSERT_EQ(outcome.rides.size(), 1u) << (outcome.error ? outcome.error->reason : "");
  EXPECT_DOUBLE_EQ(outcome.rides[0].start_time, t0 + 60);
  outcome = file(false, {});
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->reason, "no date in the recording (the device had no clock)");
}

// A course file is a planned route, whatever times its records carry
// (route planners make them up).
TEST(FitRidesTest, ACourseIsARouteNotARide) {
  FitBuilder course;
  course.file_id(FitFileType::course, t0);
  ride(course, t0, 600, 5.0, 0.0, true, false);
  ride(course, t0 + 900, 600, 5.0, 3000.0, true, false);
  const RecordingOutcome outcome = read(course.bytes());
  EXPECT_TRUE(outcome.rides.empty());
  EXPECT_FALSE(outcome.error);
  EXPECT_EQ(outcome.skipped, (std::vector<SkipReason>{route_not_ride}));
}

// The sessions that name a sport decide: a generic one beside them is left
// out, a generic swim is a swim; alone, a generic session is taken.
TEST(FitRidesTest, GenericSessionsAndSwims) {
  FitBuilder mixed;
  mixed.file_id(FitFileType::activity, t0);
  ride(mixed, t0, 600, 7.0);
  ride(mixed, t0 + 601, 600, 5.0, 4200.0);
  mixed.session(session(t0, 600, 4200));
  mixed.session(session(t0 + 601, 600, 3000, FitSport::generic));
  RecordingOutcome outcome = read(mixed.bytes());
  expect_ride(outcome, t0, 4200, 600, 7.0);
  EXPECT_EQ(outcome.rides[0].left_out, "its generic session left out");

  FitBuilder swim;
  swim.file_id(FitFileType::activity, t0);
  ride(swim, t0, 600, 1.0);
  swim.session(session(t0, 600, 600, FitSport::generic).sub_sport(static_cast<FitSubSport>(18)));
  outcome = read(swim.bytes());
  EXPECT_TRUE(outcome.rides.empty());
  EXPECT_EQ(outcome.skipped, (std::vector<SkipReason>{{"open water swimming", true}}));

  FitBuilder alone;
  alone.file_id(FitFileType::activity, t0);
  ride(alone, t0, 600, 5.0);
  alone.session(session(t0, 600, 3000, FitSport::generic));
  expect_ride(read(alone.bytes()), t0, 3000, 600, 5.0);
}

TEST(FitRidesTest, FilesWithoutARide) {
  struct Row {
    const char* what;
    std::string bytes;
    std::optional<std::string> reason;  // refused; else skipped, not an activity
    const char* type;
  };
  FitBuilder settings;
  settings.file_id(FitFileType::settings, t0);
  FitBuilder monitoring;
  monitoring.file_id(FitFileType::monitoring_b, t0);
  FitBuilder empty;
  empty.file_id(FitFileType::activity, t0);
  FitBuilder untimed;
  untimed.file_id(FitFileType::activity, t0);
  untimed.definition(0, 20, {{0, 4, testing::fit_type::sint32}, {1, 4, testing::fit_type::sint32}});
  untimed.message(0, {testing::FitValue(0), testing::FitValue(1000)});
  FitBuilder no_clock;
  no_clock.file_id(FitFileType::activity);
  ride(no_clock, fit_epoch + 17217864, 60, 4.0);
  no_clock.session(session(fit_epoch + 17217864, 60, 240));
  const Row rows[] = {
      {"settings", settings.bytes(), std::nullopt, "not an activity (settings)"},
      {"monitoring", monitoring.bytes(), std::nullopt, "not an activity (monitoring)"},
      {"an empty activity", empty.bytes(), std::nullopt, "empty"},
      {"an activity of untimed records", untimed.bytes(), no_times, ""},
      {"a device without a clock", no_clock.bytes(),
       "no date in the recording (the device had no clock)", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const RecordingOutcome outcome = read(row.bytes, true);
    EXPECT_TRUE(outcome.rides.empty());
    if (row.reason) {
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(outcome.error->reason, *row.reason);
    } else {
      EXPECT_FALSE(outcome.error);
      EXPECT_EQ(outcome.skipped,
                (std::vector<SkipReason>{{row.type, row.type == std::string("empty")}}));
    }
  }
  // A settings file chained before an activity takes nothing from it.
  FitBuilder chain;
  chain.file_id(FitFileType::settings, t0);
  chain.session(session(t0, 5, 5, FitSport::running));
  chain.next_file();
  chain.file_id(FitFileType::activity, t0);
  ride(chain, t0, 600, 5.0);
  chain.session(session(t0, 620, 3100).max_speed(9.0));
  expect_ride(read(chain.bytes()), t0, 3100, 620, 5.0);
}

}  // namespace
}  // namespace velotrak
