/*
 * Runs whole imports of made recordings against in-memory files, data file and console, and checks
 * the rides appended, the text printed and the returned status. A typical test fills an Import
 * with recordings and earlier rides, gives run() the paths, then looks at import.data and
 * import.console. The rides stay in an Import from one run() to the next, which the tests of
 * repeated imports need, while the text and the events expected after a later run are those of
 * that run alone. The status is 0 when recordings were added or skipped, and 1 as soon as one
 * failed or the data file had a damaged line.
 */
#include "tools/recordings/import_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tools/recordings/import_fakes.h"
#include "tools/recordings/track_files.h"

namespace velotrak {
namespace {

using testing::MemoryFiles;
using testing::Route;
using testing::TcxOptions;

using Import = testing::ImportRun;

// Within half a percent, or within the rounding of a value as a rider
// types it (half of `step`), whichever is more.
void expect_near_typed(double actual, double expected, double step, const char* what) {
  // For 18 km the half percent decides (0.09 against 0.005); for a third of an hour the rounding
  // does (0.005 against 0.0017), so a stored 0.33 passes. The added 1e-6 leaves room for a value
  // that lies right on the rounding limit.
  EXPECT_NEAR(actual, expected, std::max(std::fabs(expected) * 0.005, step / 2 + 1e-6)) << what;
}

// Recordings with known figures: distance in km, moving time in h, speeds
// in km/h.
struct KnownRide {
  // Shown by SCOPED_TRACE, so that a failure in the shared loop names its case.
  const char* what;
  // A function rather than the text itself, so a recording is built only when the loop reaches its
  // row.
  std::function<std::string()> make;
  // The average is taken over moving time, not over the time from first to last point.
  double km, hours, average, max;
  // The comment the ride must get: the recording's name, or for the TCX without one its start time
  // as text.
  const char* comment;
};

// At namespace scope, so the lambdas below can use it without a capture.
const double spike_m = 30.0;  // a GPS jump of one point, north of the route

// The expected figures follow from the seconds and speeds given to Route. With the pause: 600 s at
// 5 m/s and 600 s at 8 m/s are 7.8 km in 1200 s, so 23.4 km/h on average and 28.8 at most;
// counting the 300 s pause would give 18.7.
std::vector<KnownRide> known_rides() {
  // A jump of one point 30 m north on a ride at 8 m/s with a point a
  // second (111 km/h, which a bicycle might still reach): it adds
  // 2 * (sqrt(8^2 + 30^2) - 8) m, and the fastest 10 s stretch holds it.
  const double spike_extra = 2.0 * (std::hypot(8.0, spike_m) - 8.0);
  // In the last row the lap distance is 1.1 times that of the positions, so 9.9 km and 19.8 km/h
  // instead of 9.0 and 18.0 show which of the two was used.
  return {
      {"constant 18 km/h", [] { return gpx_of(Route().ride(3600, 5.0)); }, 18.0, 1.0, 18.0, 18.0,
       "Morning ride"},
      {"a pause leaves out its time",
       [] { return gpx_of(Route().ride(600, 5.0).pause(300).ride(600, 8.0)); }, 7.8, 1200 / 3600.0,
       23.4, 28.8, "Morning ride"},
      {"two segments, the jump between them not counted",
       [] {
         // Each segment is 3000 m in 600 s. The 5000 put between them would nearly double the trip
         // of 6.0 km if it were counted.
         return gpx_of(Route().ride(600, 5.0).new_segment(120, 5000).ride(600, 5.0), "Two", "1.0");
       },
       6.0, 1200 / 3600.0, 18.0, 18.0, "Two"},
      {"one GPS jump",
       [] {
         // The jump adds about 46.1 m to 4800 m: 4.846 km, 29.1 km/h on average, and 126.1 m in
         // the fastest 10 s, which is 45.4 km/h.
         Route route;
         route.ride(300, 8.0).jump_last(spike_m).ride(300, 8.0);
         return gpx_of(route);
       },
       (4800 + spike_extra) / 1000, 600 / 3600.0, (4800 + spike_extra) / 600 * 3.6,
       (80 + spike_extra) / 10 * 3.6, "Morning ride"},
      {"a point off the track and back (100 m in a second) left out",
       [] {
         // 100 m in a second is 360 km/h, beyond a bicycle, so the point is dropped and the
         // figures are those of a steady 8 m/s: 4.8 km and 28.8 km/h.
         Route route;
         route.ride(300, 8.0).jump_last(100.0).ride(300, 8.0);
         return gpx_of(route);
       },
       4.8, 600 / 3600.0, 28.8, 28.8, "Morning ride"},
      {"TCX from positions", [] { return tcx_of(Route().ride(1800, 5.0), "Evening"); }, 9.0, 0.5,
       18.0, 18.0, "Evening"},
      {"TCX DistanceMeters over positions", [] { return tcx_of(Route().ride(1800, 5.0), "", 1.1); },
       9.9, 0.5, 19.8, 19.8, "2026-06-12T07:00:00Z"},
  };
}

// Each case starts from a fresh Import with one earlier ride at 1000 km, so that the new odometer
// must carry on from it.
TEST(ImportRunTest, KnownRidesWithinHalfAPercent) {
  for (const KnownRide& known : known_rides()) {
    SCOPED_TRACE(known.what);
    Import import;
    import.files.files["ride.gpx"] = known.make();
    import.data.rides.push_back({"06-01-2026", 30.0f, 1000.0f, 20.0f, 15.0f, 1.25f, "Earlier"});
    ASSERT_EQ(import.run({"ride.gpx"}), 0) << import.console.err;
    // Must stop the case here: with nothing appended, back() would be the earlier ride and the
    // checks below would compare the wrong record.
    ASSERT_EQ(import.data.appended, 1u);
    const RideRecord& ride = import.data.rides.back();
    // Dates are stored as month-day-year.
    EXPECT_EQ(ride.date, "06-12-2026");
    expect_near_typed(ride.trip_distance, known.km, 0.01, "trip distance");
    // The earlier odometer plus this trip: for the first case 1000 + 18 = 1018.
    expect_near_typed(ride.odometer, 1000.0 + known.km, 0.01, "odometer");
    expect_near_typed(ride.total_time, known.hours, 0.01, "total time");
    expect_near_typed(ride.average_speed, known.average, 0.1, "average speed");
    expect_near_typed(ride.max_speed, known.max, 0.1, "maximum speed");
    EXPECT_EQ(ride.comments, known.comment);
  }
}

// The ride with a pause again, now in miles: 7.8 km / 1.609344 = 4.847 mi, in a third of an hour
// 14.5 mph, and 28.8 km/h at most is 17.9 mph.
TEST(ImportRunTest, MilesAndMilesPerHour) {
  Import import;
  import.options.unit = DistanceUnit::miles;
  import.files.files["ride.gpx"] = gpx_of(Route().ride(600, 5.0).pause(300).ride(600, 8.0));
  ASSERT_EQ(import.run({"ride.gpx"}), 0);
  const RideRecord& ride = import.data.rides.at(0);
  EXPECT_EQ(file_form(ride.trip_distance), "4.85");
  // With no earlier ride in the data file the odometer starts from zero, so it equals the trip.
  EXPECT_EQ(file_form(ride.odometer), "4.85");
  // The data file's form of a number has no zero before the point, while the report below prints
  // 0.33.
  EXPECT_EQ(file_form(ride.total_time), ".33");
  EXPECT_EQ(file_form(ride.average_speed), "14.5");
  EXPECT_EQ(file_form(ride.max_speed), "17.9");
  EXPECT_EQ(import.console.out,
            "ride.gpx: added 06-12-2026  4.85 mi  0.33 h  Morning ride\n"
            "1 added, 0 skipped, 0 failed\n");
}

// Imports two files, then the same two in the other order, and expects the data file to be
// unchanged.
TEST(ImportRunTest, SecondImportAddsNothing) {
  Import import;
  import.files.files["a.gpx"] = gpx_of(Route().ride(1800, 5.0), "First");
  import.files.files["b.tcx"] = tcx_of(Route(testing::ride_start + 86400).ride(900, 6.0), "Second");
  ASSERT_EQ(import.run({"a.gpx", "b.tcx"}), 0);
  ASSERT_EQ(import.data.rides.size(), 2u);
  // A copy, since the second run works on the same vector.
  const std::vector<RideRecord> after_first = import.data.rides;
  // 9.0 km of the first ride and 5.4 km of the second (900 s at 6 m/s).
  EXPECT_EQ(file_form(after_first[1].odometer), "14.4");

  import.options.data_file_name = "Rides.dat";
  // The paths come in reverse, yet the report below lists a.gpx first: rides are taken by their
  // start times, not by the order of the arguments.
  ASSERT_EQ(import.run({"b.tcx", "a.gpx"}), 0);
  EXPECT_EQ(import.data.rides, after_first);
  EXPECT_EQ(import.console.out,
            "a.gpx: skipped (already in Rides.dat, line 1) 06-12-2026  9.00 km  0.50 h  First\n"
            "b.tcx: skipped (already in Rides.dat, line 2) 06-13-2026  5.40 km  0.25 h  Second\n"
            "0 added, 2 skipped, 0 failed\n");
}

// Imports one ride of 9.00 km, 0.50 h and 18.0 km/h at most, then alters the stored record in one
// way per row and imports the same file again. A match leaves one record, a mismatch adds a
// second.
TEST(ImportRunTest, DuplicateMeansDateTripTimeAndMaximumAsTyped) {
  Import import;
  import.files.files["a.gpx"] = gpx_of(Route().ride(1800, 5.0));
  ASSERT_EQ(import.run({"a.gpx"}), 0);
  const RideRecord imported = import.data.rides.at(0);

  struct Row {
    const char* what;
    // Applied to the record in the data file, not to the recording.
    std::function<void(RideRecord&)> change;
    bool duplicate;
  };
  // Figures count as the rider would type them: 9.00321 km is 9.00 and 0.4961234 h is 0.50, so
  // both still match, while one step of the last typed digit (0.01 km, 0.01 h or 0.1 km/h) makes
  // another ride.
  const Row rows[] = {
      {"the same", [](RideRecord&) {}, true},
      {"average speed, odometer and comment count for nothing",
       [](RideRecord& r) { r.average_speed += 1, r.odometer += 100, r.comments = "x"; }, true},
      {"more digits, as an earlier import stored them",
       [](RideRecord& r) { r.trip_distance = 9.00321f, r.total_time = 0.4961234f; }, true},
      {"another date", [](RideRecord& r) { r.date = "06-13-2026"; }, false},
      {"another trip", [](RideRecord& r) { r.trip_distance += 0.01f; }, false},
      {"another time", [](RideRecord& r) { r.total_time += 0.01f; }, false},
      {"another maximum speed", [](RideRecord& r) { r.max_speed += 0.1f; }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    import.data.rides = {imported};
    // The list was just reset to the one imported ride, so that neither a change nor an added ride
    // of an earlier row carries over.
    row.change(import.data.rides[0]);
    ASSERT_EQ(import.run({"a.gpx"}), 0);
    EXPECT_EQ(import.data.rides.size(), row.duplicate ? 1u : 2u);
  }
}

// The odometer of a ride builds on the one before it, so the rides of all files are sorted
// together before they are added. Here the starts are on days 2, 1, 3 and 0 in the order of the
// arguments.
TEST(ImportRunTest, RidesAreAddedInTheOrderOfTheirStartTimes) {
  Import import;
  import.data.rides.push_back({"05-01-2026", 30.0f, 1000.1f, 20.0f, 15.0f, 1.25f, "Before"});
  auto& files = import.files.files;
  files["late.gpx"] = gpx_of(Route(testing::ride_start + 2 * 86400).ride(1200, 5.0), "Third");
  // A logger's dump of two days: two rides of one file.
  files["dump.gpx"] = testing::gpx_document(
      {{Route(testing::ride_start + 86400).ride(600, 5.0), "Second", ""},
       {Route(testing::ride_start + 3 * 86400).ride(600, 10.0), "Fourth", ""}});
  files["early.tcx"] = tcx_of(Route().ride(600, 5.0), "First");
  ASSERT_EQ(import.run({"late.gpx", "dump.gpx", "early.tcx"}), 0) << import.console.err;
  ASSERT_EQ(import.data.rides.size(), 5u);
  const char* comments[] = {"Before", "First", "Second", "Third", "Fourth"};
  // Trips of 3, 3, 6 and 6 km on top of 1000.1.
  const char* odometers[] = {"1000.1", "1003.1", "1006.1", "1012.1", "1018.1"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(import.data.rides[i].comments, comments[i]);
    EXPECT_EQ(file_form(import.data.rides[i].odometer), odometers[i]);
  }
  // The two rides of dump.gpx are reported apart, with late.gpx between them, as the report
  // follows the rides and not the files.
  EXPECT_EQ(import.console.out,
            "early.tcx: added 06-12-2026  3.00 km  0.17 h  First\n"
            "dump.gpx: added 06-13-2026  3.00 km  0.17 h  Second\n"
            "late.gpx: added 06-14-2026  6.00 km  0.33 h  Third\n"
            "dump.gpx: added 06-15-2026  6.00 km  0.17 h  Fourth\n"
            "4 added, 0 skipped, 0 failed\n");
}

// The rides of the file are read and the new ones appended within one
// open of the data file, which holds its lock; no recording to add, no
// open at all.
TEST(ImportRunTest, TheDataFileIsReadAndAppendedInOneHold) {
  Import import;
  import.data.rides.push_back({"05-01-2026", 30.0f, 1000.0f, 20.0f, 15.0f, 1.25f, "Before"});
  import.files.files["a.gpx"] = gpx_of(Route().ride(600, 5.0));
  import.files.files["b.gpx"] = gpx_of(Route(testing::ride_start + 86400).ride(600, 5.0));
  import.files.files["route.gpx"] = "<gpx><rte/></gpx>";
  import.files.files["bad.gpx"] = "<gpx><trk>";
  ASSERT_EQ(import.run({"a.gpx", "b.gpx"}), 0);
  // "read 1" is the one earlier ride. Both appends come before the single close, so no other
  // writer can get in between reading and adding.
  EXPECT_EQ(import.data.events,
            (std::vector<std::string>{"open append", "read 1", "append", "append", "close"}));
  import.options.dry_run = true;
  ASSERT_EQ(import.run({"a.gpx"}), 0);
  // A dry run opens for reading only. It finds three rides: the earlier one and the two just
  // added.
  EXPECT_EQ(import.data.events, (std::vector<std::string>{"open read", "read 3", "close"}));
  import.options.dry_run = false;
  // A route is skipped and broken XML fails, which gives the status 1, but neither leaves a ride
  // to look up.
  EXPECT_EQ(import.run({"route.gpx", "bad.gpx"}), 1);
  EXPECT_TRUE(import.data.events.empty());
}

// The lines about the rides are written once the data file is closed, its
// lock given back: a reader of the output that stops reading never keeps
// another import or the editor from the file.
TEST(ImportRunTest, TheReportFollowsTheLocksRelease) {
  // Keeps, for each call, how far the data file had got instead of the text, so the order of the
  // two can be checked.
  struct WatchingConsole final : ImportConsole {
    // Borrowed from the data file below and set before the run; output() reads through it without
    // a check for null.
    const std::vector<std::string>* data_events = nullptr;
    std::vector<std::string> seen;  // the data file's last event at each line
    void output(std::string_view) override {
      // An empty string stands for a line written before the data file was opened at all.
      seen.push_back(data_events->empty() ? "" : data_events->back());
    }
    // Messages about errors are held to the same order as the report.
    void error(std::string_view text) override { output(text); }
    // On a terminal, progress lines would come through error() as well and add entries to `seen`.
    bool error_is_terminal() override { return false; }
  };
  // The hosts are put together by hand because the console has to be the one above.
  testing::MemoryFiles files;
  testing::FixedZone zone;
  testing::MemoryDataFile data;
  data.rides = {{"05-01-2026", 0.0f, 100.0f, 0.0f, 0.0f, 0.0f, "Good"},
                {"05-02-2026", 0.0f, 9999.0f, 0.0f, 0.0f, 0.0f, "Damaged"}};
  // Lines count from 1, so this is the second ride.
  data.damaged = {2};
  files.files["a.gpx"] = gpx_of(Route().ride(600, 5.0), "A");
  files.files["b.gpx"] = gpx_of(Route(testing::ride_start + 86400).ride(600, 5.0), "B");
  WatchingConsole console;
  console.data_events = &data.events;
  // One MemoryFiles fills two of the host roles.
  ImportHosts hosts{files, files, zone, data, console};
  // Both rides are added, but the damaged line alone makes the status 1.
  EXPECT_EQ(run_import({"a.gpx", "b.gpx"}, ImportOptions(), hosts), 1);
  EXPECT_EQ(console.seen, (std::vector<std::string>(4, "close")));  // damage, two rides, summary
}

// The data file starts empty, so the copy can only be matched against a ride of the same run; the
// message therefore names a.gpx and not a line of the data file. The copy is compressed, so it is
// the ride that is compared, not the bytes of the file.
TEST(ImportRunTest, TheSameRecordingTwiceInOneRunIsAddedOnce) {
  Import import;
  import.files.files["a.gpx"] = gpx_of(Route().ride(1800, 5.0));
  import.files.files["copy.gpx.gz"] = testing::gzip_of(import.files.files["a.gpx"]);
  ASSERT_EQ(import.run({"a.gpx", "copy.gpx.gz"}), 0);
  EXPECT_EQ(import.data.rides.size(), 1u);
  EXPECT_EQ(
      import.console.out,
      "a.gpx: added 06-12-2026  9.00 km  0.50 h  Morning ride\n"
      "copy.gpx.gz: skipped (the same ride as a.gpx) 06-12-2026  9.00 km  0.50 h  Morning ride\n"
      "1 added, 1 skipped, 0 failed\n");
}

// One recording for each outcome: a ride already in the file, a new one, a copy of the new one,
// and another sport.
TEST(ImportRunTest, DryRunSaysWhatWouldBeDoneAndAppendsNothing) {
  Import import;
  import.data.rides.push_back({"06-12-2026", 18.0f, 0.0f, 9.0f, 0.0f, 0.5f, "Known"});
  auto& files = import.files.files;
  files["known.gpx"] = gpx_of(Route().ride(1800, 5.0));
  files["new.gpx"] = gpx_of(Route(testing::ride_start + 86400).ride(1800, 5.0));
  // Its match is a ride that was itself not written, so a dry run must keep account of what it
  // would have added.
  files["copy.gpx"] = files["new.gpx"];
  TcxOptions run;
  run.sport = "Running";
  files["run.tcx"] = testing::tcx_document(Route().ride(600, 3.0), run);
  import.options.dry_run = true;
  ASSERT_EQ(import.run({"known.gpx", "new.gpx", "copy.gpx", "run.tcx"}), 0);
  // Counted by the data file itself, apart from what the report claims.
  EXPECT_EQ(import.data.appended, 0u);
  // run.tcx was given last but is listed first: a file without any ride to add is settled while
  // the files are read, before the rides are gone through.
  EXPECT_EQ(import.console.out,
            "run.tcx: would skip (running)\n"
            "known.gpx: would skip (already in RideInfo.dat, line 1) 06-12-2026  9.00 km  0.50 h  "
            "Morning ride\n"
            "new.gpx: would add 06-13-2026  9.00 km  0.50 h  Morning ride\n"
            "copy.gpx: would skip (the same ride as new.gpx) 06-13-2026  9.00 km  0.50 h  "
            "Morning ride\n"
            "1 would be added, 3 would be skipped, 0 failed\n");
}

// The same file is imported twice. The first run stores nothing, so the second, with all sports
// allowed, finds no duplicate and adds 600 s at 3 m/s, 1.80 km.
TEST(ImportRunTest, OtherSportsOnlyWhenAskedFor) {
  Import import;
  TcxOptions run;
  run.sport = "Running";
  import.files.files["run.tcx"] = testing::tcx_document(Route().ride(600, 3.0), run);
  EXPECT_EQ(import.run({"run.tcx"}), 0);
  EXPECT_EQ(import.console.out, "run.tcx: skipped (running)\n0 added, 1 skipped, 0 failed\n");
  import.options.all_sports = true;
  EXPECT_EQ(import.run({"run.tcx"}), 0);
  EXPECT_EQ(import.console.out,
            "run.tcx: added 06-12-2026  1.80 km  0.17 h  2026-06-12T07:00:00Z\n"
            "1 added, 0 skipped, 0 failed\n");
}

// Thirteen paths, ten of them failing in different ways, with a good file at each end to show that
// a failure stops nothing after it.
TEST(ImportRunTest, BadFilesAreNamedAtOnceAndTheOthersStillImported) {
  Import import;
  const std::string good = gpx_of(Route().ride(600, 5.0), "Good");
  std::string cut = good;
  // The end falls inside a tag, hence "unclosed token" and not a missing end tag.
  cut.resize(cut.size() - 30);
  auto& files = import.files.files;
  files["good.gpx"] = good;
  files["cut.gpx"] = cut;
  files["mismatched.gpx"] = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk>\n</trkseg>\n";
  files["notes.txt"] = "Rode to the lake.\n";
  files["empty.gpx"] = "";
  files["kml.kml"] = "<?xml version=\"1.0\"?>\n\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"/>";
  files["route.gpx"] = "<gpx><rte><rtept lat=\"1\" lon=\"2\"/></rte></gpx>";
  // A sound track, but without times there is neither a date nor a speed to take from it.
  files["untimed.gpx"] = "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>";
  // The first 100 bytes still begin as gzip, so the file is known for what it is and fails only
  // when the data runs out.
  files["bad.gz"] = testing::gzip_of(good).substr(0, 100);
  // A lap of more metres than any ride, and no points to take instead.
  files["huge.tcx"] =
      "<TrainingCenterDatabase "
      "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">"
      "<Activities><Activity Sport=\"Biking\"><Id>x</Id><Lap StartTime=\"2026-06-12T07:00:00Z\">"
      "<TotalTimeSeconds>1e307</TotalTimeSeconds><DistanceMeters>1e308</DistanceMeters></Lap>"
      "</Activity></Activities></TrainingCenterDatabase>";
  files["later.gpx"] = gpx_of(Route(testing::ride_start + 86400).ride(600, 5.0), "Later");
  import.files.special.insert("fifo.gpx");

  const std::vector<std::string> paths = {
      "good.gpx",  "cut.gpx",  "mismatched.gpx", "missing.gpx", "notes.txt",
      "empty.gpx", "kml.kml",  "route.gpx",      "untimed.gpx", "bad.gz",
      "huge.tcx",  "fifo.gpx", "later.gpx"};
  EXPECT_EQ(import.run(paths), 1);
  // Must hold before the two records are read by index.
  ASSERT_EQ(import.data.rides.size(), 2u);
  EXPECT_EQ(import.data.rides[0].comments, "Good");
  EXPECT_EQ(import.data.rides[1].comments, "Later");
  // The last line of the cut text, counted here so that the test does not depend on how gpx_of
  // breaks its lines.
  const std::size_t cut_line =
      static_cast<std::size_t>(std::count(cut.begin(), cut.end(), '\n')) + 1;
  // The messages follow the order of the paths, because each file is named as soon as it fails.
  EXPECT_EQ(import.console.err,
            "velotrak: cut.gpx: line " + std::to_string(cut_line) +
                ": unclosed token\n"
                "velotrak: mismatched.gpx: line 3: mismatched tag\n"
                "velotrak: missing.gpx: No such file or directory\n"
                "velotrak: notes.txt: line 1: unknown format\n"
                "velotrak: empty.gpx: empty file\n"
                "velotrak: kml.kml: line 3: unknown format (root element kml)\n"
                "velotrak: untimed.gpx: no times in the track\n"
                "velotrak: bad.gz: gzip data cut short\n"
                "velotrak: huge.tcx: line 1: unreadable lap figure (TotalTimeSeconds 1e307)\n"
                "velotrak: fifo.gpx: not a regular file\n");
  // Two added, one skipped and ten failed make up the thirteen paths. The failed files have no
  // line here, only their count.
  EXPECT_EQ(import.console.out,
            "route.gpx: skipped (a route, not a ride)\n"
            "good.gpx: added 06-12-2026  3.00 km  0.17 h  Good\n"
            "later.gpx: added 06-13-2026  3.00 km  0.17 h  Later\n"
            "2 added, 1 skipped, 10 failed\n");
}

// The recording is TCX under a .gpx name and still gets as far as its odometer: the content
// decides the format, not the name.
TEST(ImportRunTest, AnOdometerBeyondTheFilesNumbersRefusesThatRide) {
  Import import;
  // No ride's trip reaches the largest odometer the file holds: an
  // odometer beyond every number stands for it.
  import.data.rides.push_back(
      {"05-01-2026", 0.0f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 0.0f, "Far"});
  import.files.files["a.gpx"] = testing::tcx_document(Route().ride(600, 5.0), {});
  // Infinity plus 3 km stays infinite, so the ride is refused before anything is appended and
  // counted as failed.
  EXPECT_EQ(import.run({"a.gpx"}), 1);
  EXPECT_EQ(import.data.appended, 0u);
  EXPECT_EQ(import.console.err, "velotrak: a.gpx: odometer out of range\n");
  EXPECT_EQ(import.console.out, "0 added, 0 skipped, 1 failed\n");
}

TEST(ImportRunTest, DamagedLinesOfTheDataFileAreNamedAndPassedOver) {
  Import import;
  import.data.rides = {{"05-01-2026", 0.0f, 100.0f, 0.0f, 0.0f, 0.0f, "Good"},
                       {"05-02-2026", 0.0f, 9999.0f, 0.0f, 0.0f, 0.0f, "Damaged"},
                       { "06-12-2026",
                         18.0f,
                         0.0f,
                         3.0f,
                         0.0f,
                         0.17f,
                         "Damaged, alike" }};
  import.data.damaged = {2, 3};
  import.files.files["a.gpx"] = gpx_of(Route().ride(600, 5.0), "A");
  // The ride goes in, yet the status is 1, so a caller learns of the damage.
  EXPECT_EQ(import.run({"a.gpx"}), 1);
  EXPECT_EQ(import.console.err,
            "velotrak: RideInfo.dat: line 2: damaged\n"
            "velotrak: RideInfo.dat: line 3: damaged\n");
  ASSERT_EQ(import.data.rides.size(), 4u);
  // 100 km from the last good line plus 3 km; the 9999 of the damaged line is passed over. The new
  // ride is at index 3 because the damaged lines stay where they are.
  EXPECT_EQ(file_form(import.data.rides[3].odometer), "103");
  EXPECT_EQ(import.console.out,
            "a.gpx: added 06-12-2026  3.00 km  0.17 h  A\n1 added, 0 skipped, 0 failed\n");
}

// A ride that a full disk keeps out is named, the others still tried, and
// the summary follows.
TEST(ImportRunTest, ARideAFullDiskKeptOutIsNamed) {
  Import import;
  import.files.files["a.gpx"] = gpx_of(Route().ride(600, 5.0), "A");
  import.files.files["b.gpx"] = gpx_of(Route(testing::ride_start + 86400).ride(600, 5.0), "B");
  import.data.fail_append = 2;
  // The second append is the one that fails; the first ride stays in the file.
  EXPECT_EQ(import.run({"a.gpx", "b.gpx"}), 1);
  EXPECT_EQ(import.data.rides.size(), 1u);
  EXPECT_EQ(import.console.out,
            "a.gpx: added 06-12-2026  3.00 km  0.17 h  A\n"
            "b.gpx: not added (Disk full)\n"
            "1 added, 0 skipped, 1 failed\n");
  // The refused ride is told in the report, in its place among the rides, and not a second time as
  // an error.
  EXPECT_EQ(import.console.err, "");
}

// Tries the sources of a comment in turn: track name, metadata name or the document name of GPX
// 1.0, then the file's name.
TEST(ImportRunTest, CommentFromTheNamesInTurnThenTheFileName) {
  struct Row {
    const char* what;
    std::string document;
    const char* comment;
  };
  // Two points 0.01 degrees of latitude apart, about 1.1 km in five minutes, or 13 km/h: a
  // believable ride, so only the names differ between the rows.
  const std::string points =
      "<trkseg><trkpt lat=\"0\" lon=\"0\"><time>2026-06-12T07:00:00Z</time></trkpt>"
      "<trkpt lat=\"0.01\" lon=\"0\"><time>2026-06-12T07:05:00Z</time></trkpt></trkseg>";
  const std::string gpx11 = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\">";
  // A name of nothing but white space counts as none, and a run of blanks inside a name becomes
  // one. The file's name loses its folder but keeps its ending, and é is stored as the single byte
  // 0x82, its place in code page 437.
  const Row rows[] = {
      {"track name first",
       gpx11 + "<metadata><name>Meta</name></metadata><trk><name>Trk</name>" + points +
           "</trk></gpx>",
       "Trk"},
      {"metadata name next",
       gpx11 + "<metadata><name>Meta</name></metadata><trk><name> \n </name>" + points +
           "</trk></gpx>",
       "Meta"},
      {"GPX 1.0 document name",
       "<gpx xmlns=\"http://www.topografix.com/GPX/1/0\"><name>Old  style</name><trk>" + points +
           "</trk></gpx>",
       "Old style"},
      {"then the file's base name", gpx11 + "<trk>" + points + "</trk></gpx>", "Caf\x82 ride.gpx"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Import import;
    import.files.files["dir/Café ride.gpx"] = row.document;
    ASSERT_EQ(import.run({"dir/Café ride.gpx"}), 0) << import.console.err;
    EXPECT_EQ(import.data.rides.at(0).comments, row.comment);
  }
}

// Reads the same compressed TCX in the usual chunks and one byte at a time, so that every boundary
// within the gzip data falls between two reads.
TEST(ImportRunTest, ChunksOfOneByteReadTheSame) {
  const std::string tcx = tcx_of(Route().ride(600, 5.0).pause(120).ride(300, 7.0), "Chunks", 1.0);
  Import whole, bytes;
  // Replaces the whole set of files, so it has to come before the recording is put in.
  bytes.files = MemoryFiles(1);
  whole.files.files["a.tcx.gz"] = bytes.files.files["a.tcx.gz"] = testing::gzip_of(tcx);
  ASSERT_EQ(whole.run({"a.tcx.gz"}), 0) << whole.console.err;
  ASSERT_EQ(bytes.run({"a.tcx.gz"}), 0) << bytes.console.err;
  EXPECT_EQ(bytes.data.rides, whole.data.rides);
  // 600 s at 5 m/s and 300 s at 7 m/s are 5100 m. This keeps the comparison above from passing on
  // two equally wrong rides.
  EXPECT_EQ(file_form(whole.data.rides.at(0).trip_distance), "5.1");
}

// What the content is, is told by its first 64 bytes however the file's
// chunks fall: white space beyond them decides nothing.
TEST(ImportRunTest, TheKindOfContentDoesNotHangOnTheChunks) {
  // 80 line ends fill the first 64 bytes, so the words come too late to be looked at when the kind
  // is told.
  const std::string text = std::string(80, '\n') + "not a recording";
  Import whole, pieces;
  // 64 is no multiple of 11, so the limit falls inside the sixth chunk, which ends at byte 66.
  pieces.files = MemoryFiles(11);
  whole.files.files["a.gpx"] = pieces.files.files["a.gpx"] = text;
  EXPECT_EQ(whole.run({"a.gpx"}), 1);
  EXPECT_EQ(pieces.run({"a.gpx"}), 1);
  EXPECT_EQ(pieces.console.err, whole.console.err);
  EXPECT_EQ(whole.console.err, "velotrak: a.gpx: line 81: syntax error\n");
}

// A folder given as a path is searched through its subfolders, and one that cannot be read counts
// as a failure without stopping the rest.
TEST(ImportRunTest, FoldersAreWalked) {
  Import import;
  using Kind = FolderEntry::Kind;
  import.files.folders["GARMIN"] = {{"Activity", Kind::folder}, { "Locked", Kind::folder }};
  import.files.folders["GARMIN/Activity"] = {{"b.gpx", Kind::file}, { "a.gpx", Kind::file }};
  import.files.folders["GARMIN/Locked"] = {};
  import.files.unreadable.insert("GARMIN/Locked");
  import.files.files["GARMIN/Activity/a.gpx"] = gpx_of(Route().ride(600, 5.0), "A");
  import.files.files["GARMIN/Activity/b.gpx"] =
      gpx_of(Route(testing::ride_start + 86400).ride(600, 5.0), "B");
  EXPECT_EQ(import.run({"GARMIN"}), 1);
  // The folder lists b.gpx first, but the files are opened in the order of their names.
  EXPECT_EQ(import.files.opened,
            (std::vector<std::string>{"GARMIN/Activity/a.gpx", "GARMIN/Activity/b.gpx"}));
  EXPECT_EQ(import.data.rides.size(), 2u);
  EXPECT_EQ(import.console.err, "velotrak: GARMIN/Locked: Permission denied\n");
  EXPECT_TRUE(import.console.out.ends_with("2 added, 0 skipped, 1 failed\n"));
}

// The same two files are read without and then with a terminal; the empty one also shows how an
// error message and a progress line share the screen.
TEST(ImportRunTest, ProgressOnlyOnATerminal) {
  Import import;
  import.files.files["a.gpx"] = gpx_of(Route().ride(600, 5.0), "A");
  const std::string long_name = "dir/" + std::string(100, 'x') + ".gpx";
  import.files.files[long_name] = "";
  ASSERT_EQ(import.run({"a.gpx", long_name}), 1);
  EXPECT_EQ(import.console.err.find("reading"), std::string::npos);

  import.console.terminal = true;
  import.data.rides.clear();
  ASSERT_EQ(import.run({"a.gpx", long_name}), 1);
  // "reading 2 of 2: " takes 16 of the 79 columns, which leaves 63 for the name, shown without its
  // folder. A line that wrapped could not be overwritten, as a carriage return goes back only to
  // the start of the last row.
  const std::string cut_line = "reading 2 of 2: " + std::string(79 - 16, 'x');
  // Each line starts with a carriage return and ends by erasing to the end of the row (ESC [K), so
  // a shorter name leaves nothing of a longer one. The row is emptied before the error, which
  // otherwise would be written over the progress text.
  EXPECT_EQ(import.console.err,
            "\rreading 1 of 2: a.gpx\x1b[K"
            "\r" +
                cut_line +
                "\x1b[K"
                "\r\x1b[K"
                "velotrak: " +
                long_name + ": empty file\n");
}

}  // namespace
}  // namespace velotrak
