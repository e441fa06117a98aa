#include "tools/recordings/import_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/recordings/import_fakes.h"
#include "tools/recordings/track_files.h"

namespace velotrak {
namespace {

using testing::MemoryFiles;
using testing::MemoryRideFile;
using testing::NoGpsbabel;
using testing::Route;

// Runs one import over `files`, the data file in `data`, the dates in UTC.
struct Import {
  testing::TimeZone utc{"UTC0"};
  MemoryFiles files;
  MemoryRideFile data;
  NoGpsbabel gpsbabel;
  ImportOptions options;
  ImportReport report;

  int run(const std::vector<std::string>& paths) {
    report = {};
    data.rewind();
    return run_import(paths, options, data, data, files, gpsbabel, report);
  }
};

void expect_near_relative(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * 0.005) << what;
}

// Recordings with known figures: distance in km, moving time in h, speeds
// in km/h.
struct KnownRide {
  const char* what;
  std::function<std::string()> make;
  double km, hours, average, max;
  const char* comment;
};

const double spike_m = 100.0;  // the GPS jump of one point, north of the route

std::vector<KnownRide> known_rides() {
  // A jump of one point 100 m north on a ride at 8 m/s with a point a
  // second: it adds 2 * (sqrt(8^2 + 100^2) - 8) m, and the fastest 10 s
  // stretch holds it.
  const double spike_extra = 2.0 * (std::hypot(8.0, spike_m) - 8.0);
  return {
      {"constant 18 km/h", [] { return gpx_of(Route().ride(3600, 5.0)); }, 18.0, 1.0, 18.0, 18.0,
       "Morning ride"},
      {"a pause leaves out its time",
       [] { return gpx_of(Route().ride(600, 5.0).pause(300).ride(600, 8.0)); }, 7.8, 1200 / 3600.0,
       23.4, 28.8, "Morning ride"},
      {"two segments, the jump between them not counted",
       [] {
         return gpx_of(Route().ride(600, 5.0).new_segment(120, 5000).ride(600, 5.0), "Two", "1.0");
       },
       6.0, 1200 / 3600.0, 18.0, 18.0, "Two"},
      {"one GPS jump",
       [] {
         Route route;
         route.ride(300, 8.0).jump_last(spike_m).ride(300, 8.0);
         return gpx_of(route);
       },
       (4800 + spike_extra) / 1000, 600 / 3600.0, (4800 + spike_extra) / 600 * 3.6,
       (80 + spike_extra) / 10 * 3.6, "Morning ride"},
      {"TCX from positions", [] { return tcx_of(Route().ride(1800, 5.0), "Evening"); }, 9.0, 0.5,
       18.0, 18.0, "Evening"},
      {"TCX DistanceMeters over positions", [] { return tcx_of(Route().ride(1800, 5.0), "", 1.1); },
       9.9, 0.5, 19.8, 19.8, "2026-06-12T07:00:00Z"},
  };
}

TEST(ImportRunTest, KnownRidesWithinHalfAPercent) {
  for (const KnownRide& known : known_rides()) {
    SCOPED_TRACE(known.what);
    Import import;
    import.files.files["ride.gpx"] = known.make();
    import.data.rides.push_back({"06-01-2026", 30.0f, 1000.0f, 20.0f, 15.0f, 1.25f, "Earlier"});
    ASSERT_EQ(import.run({"ride.gpx"}), 0) << import.report.errors;
    ASSERT_EQ(import.data.appended, 1u);
    const RideRecord& ride = import.data.rides.back();
    EXPECT_EQ(ride.date, "06-12-2026");
    expect_near_relative(ride.trip_distance, known.km, "trip distance");
    expect_near_relative(ride.odometer, 1000.0 + known.km, "odometer");
    expect_near_relative(ride.total_time, known.hours, "total time");
    expect_near_relative(ride.average_speed, known.average, "average speed");
    expect_near_relative(ride.max_speed, known.max, "maximum speed");
    EXPECT_EQ(ride.comments, known.comment);
  }
}

TEST(ImportRunTest, MilesAndMilesPerHour) {
  Import import;
  import.options.unit = DistanceUnit::miles;
  import.files.files["ride.gpx"] = gpx_of(Route().ride(600, 5.0).pause(300).ride(600, 8.0));
  ASSERT_EQ(import.run({"ride.gpx"}), 0);
  const RideRecord& ride = import.data.rides.at(0);
  expect_near_relative(ride.trip_distance, 7.8 / 1.609344, "trip distance");
  expect_near_relative(ride.odometer, 7.8 / 1.609344, "odometer of an empty file");
  expect_near_relative(ride.total_time, 1200 / 3600.0, "total time");
  expect_near_relative(ride.average_speed, 23.4 / 1.609344, "average speed");
  expect_near_relative(ride.max_speed, 28.8 / 1.609344, "maximum speed");
  EXPECT_EQ(import.report.output, "added 06-12-2026  4.85 mi  0.33 h  Morning ride\n");
}

TEST(ImportRunTest, ReportLineOfEachTrack) {
  Import import;
  import.files.files["a.gpx"] = gpx_of(Route().ride(5472, 7.731725146));
  ASSERT_EQ(import.run({"a.gpx"}), 0);
  EXPECT_EQ(import.report.output, "added 06-12-2026  42.31 km  1.52 h  Morning ride\n");
  EXPECT_EQ(import.report.errors, "");
}

TEST(ImportRunTest, SecondImportAddsNothing) {
  Import import;
  import.files.files["a.gpx"] = gpx_of(Route().ride(1800, 5.0), "First");
  import.files.files["b.tcx"] = tcx_of(Route(testing::ride_start + 86400).ride(900, 6.0), "Second");
  ASSERT_EQ(import.run({"a.gpx", "b.tcx"}), 0);
  ASSERT_EQ(import.data.rides.size(), 2u);
  const std::vector<RideRecord> after_first = import.data.rides;
  EXPECT_FLOAT_EQ(after_first[1].odometer,
                  after_first[0].trip_distance + after_first[1].trip_distance);

  import.options.data_file_name = "Rides.dat";
  ASSERT_EQ(import.run({"b.tcx", "a.gpx"}), 0);
  EXPECT_EQ(import.data.rides, after_first);
  EXPECT_EQ(import.report.output,
            "skipped (already in Rides.dat) 06-13-2026  5.40 km  0.25 h  Second\n"
            "skipped (already in Rides.dat) 06-12-2026  9.00 km  0.50 h  First\n");
}

TEST(ImportRunTest, DuplicateMeansDateTripAndTimeAsTheFileWritesThem) {
  Import import;
  import.files.files["a.gpx"] = gpx_of(Route().ride(1800, 5.0));
  ASSERT_EQ(import.run({"a.gpx"}), 0);
  const RideRecord imported = import.data.rides.at(0);

  struct Row {
    const char* what;
    std::function<void(RideRecord&)> change;
    bool duplicate;
  };
  const Row rows[] = {
      {"the same", [](RideRecord&) {}, true},
      {"other speeds, odometer and comment count for nothing",
       [](RideRecord& r) {
         r.max_speed += 1, r.average_speed += 1, r.odometer += 100, r.comments = "x";
       },
       true},
      {"another date", [](RideRecord& r) { r.date = "06-13-2026"; }, false},
      {"another trip",
       [](RideRecord& r) { r.trip_distance = std::nextafter(r.trip_distance, 100.0f); }, false},
      {"another time", [](RideRecord& r) { r.total_time += 0.01f; }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    import.data.rides = {imported};
    row.change(import.data.rides[0]);
    ASSERT_EQ(import.run({"a.gpx"}), 0);
    EXPECT_EQ(import.data.rides.size(), row.duplicate ? 1u : 2u);
  }
}

TEST(ImportRunTest, TheSameRecordingTwiceInOneRunIsAddedOnce) {
  Import import;
  import.files.files["a.gpx"] = gpx_of(Route().ride(1800, 5.0));
  import.files.files["copy.gpx.gz"] = testing::gzip_of(import.files.files["a.gpx"]);
  ASSERT_EQ(import.run({"a.gpx", "copy.gpx.gz"}), 0);
  EXPECT_EQ(import.data.rides.size(), 1u);
  EXPECT_EQ(import.report.output,
            "added 06-12-2026  9.00 km  0.50 h  Morning ride\n"
            "skipped (already in RideInfo.dat) 06-12-2026  9.00 km  0.50 h  Morning ride\n");
}

TEST(ImportRunTest, DryRunReportsTheSameAndAppendsNothing) {
  Import import;
  import.files.files["a.gpx"] = gpx_of(Route().ride(1800, 5.0));
  import.files.files["b.gpx"] = gpx_of(Route().ride(1800, 5.0));
  import.options.dry_run = true;
  ASSERT_EQ(import.run({"a.gpx", "b.gpx"}), 0);
  EXPECT_EQ(import.data.appended, 0u);
  EXPECT_EQ(import.report.output,
            "added 06-12-2026  9.00 km  0.50 h  Morning ride\n"
            "skipped (already in RideInfo.dat) 06-12-2026  9.00 km  0.50 h  Morning ride\n");
}

TEST(ImportRunTest, BadFilesAreReportedAndTheOthersStillImported) {
  Import import;
  const std::string good = gpx_of(Route().ride(600, 5.0), "Good");
  // A good track, then a second one cut short: neither counts.
  const std::string second = gpx_of(Route(testing::ride_start + 7200).ride(60, 5.0));
  const std::size_t second_start = second.find("<trk>");
  std::string cut = good;
  cut.insert(cut.find("</gpx>"), second.substr(second_start, second.find("</trk>") - second_start));
  cut.resize(cut.size() - 30);
  auto& files = import.files.files;
  files["good.gpx"] = good;
  files["cut.gpx"] = cut;
  files["mismatched.gpx"] = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk>\n</trkseg>\n";
  files["notes.txt"] = "Rode to the lake.\n";
  files["empty.gpx"] = "";
  files["kml.kml"] = "<?xml version=\"1.0\"?>\n\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"/>";
  files["ride.fit"] = std::string("\x0e\x10\x11\x08\x1b\x01\x00\x00.FIT\x04\x6a", 14) + "data";
  files["bad.gz"] = testing::gzip_of(good).substr(0, 100);
  files["later.gpx"] = gpx_of(Route(testing::ride_start + 86400).ride(600, 5.0), "Later");

  const std::vector<std::string> paths = {"good.gpx",  "cut.gpx",   "mismatched.gpx", "missing.gpx",
                                          "notes.txt", "empty.gpx", "kml.kml",        "ride.fit",
                                          "bad.gz",    "later.gpx"};
  EXPECT_EQ(import.run(paths), 1);
  ASSERT_EQ(import.data.rides.size(), 2u);
  EXPECT_EQ(import.data.rides[0].comments, "Good");
  EXPECT_EQ(import.data.rides[1].comments, "Later");
  const std::size_t cut_line =
      static_cast<std::size_t>(std::count(cut.begin(), cut.end(), '\n')) + 1;
  EXPECT_EQ(import.report.errors,
            "velotrak: cut.gpx: line " + std::to_string(cut_line) +
                ": unclosed token\n"
                "velotrak: mismatched.gpx: line 3: mismatched tag\n"
                "velotrak: missing.gpx: No such file or directory\n"
                "velotrak: notes.txt: line 1: unknown format\n"
                "velotrak: empty.gpx: empty file\n"
                "velotrak: kml.kml: line 3: unknown format (root element kml)\n"
                "velotrak: ride.fit: reading FIT files needs gpsbabel\n"
                "velotrak: bad.gz: gzip data cut short\n");
  EXPECT_EQ(import.report.output,
            "added 06-12-2026  3.00 km  0.17 h  Good\n"
            "added 06-13-2026  3.00 km  0.17 h  Later\n");
}

TEST(ImportRunTest, CommentFromTheNamesInTurnThenTheFileName) {
  struct Row {
    const char* what;
    std::string document;
    const char* comment;
  };
  const std::string points =
      "<trkseg><trkpt lat=\"0\" lon=\"0\"><time>2026-06-12T07:00:00Z</time>"
      "</trkpt></trkseg>";
  const std::string gpx11 = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\">";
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
    ASSERT_EQ(import.run({"dir/Café ride.gpx"}), 0) << import.report.errors;
    EXPECT_EQ(import.data.rides.at(0).comments, row.comment);
  }
}

TEST(ImportRunTest, ChunksOfOneByteReadTheSame) {
  const std::string tcx = tcx_of(Route().ride(600, 5.0).pause(120).ride(300, 7.0), "Chunks", 1.0);
  Import whole, bytes;
  bytes.files = MemoryFiles(1);
  whole.files.files["a.tcx.gz"] = bytes.files.files["a.tcx.gz"] = testing::gzip_of(tcx);
  ASSERT_EQ(whole.run({"a.tcx.gz"}), 0) << whole.report.errors;
  ASSERT_EQ(bytes.run({"a.tcx.gz"}), 0) << bytes.report.errors;
  EXPECT_EQ(bytes.data.rides, whole.data.rides);
  expect_near_relative(whole.data.rides.at(0).trip_distance, 5.1, "trip distance");
}

}  // namespace
}  // namespace velotrak
