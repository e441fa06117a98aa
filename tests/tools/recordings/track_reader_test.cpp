/*
 * Feeds whole GPX and TCX documents to a TrackReader and checks the outcome: the rides, the
 * reasons for what was skipped, or an error with its line. Most go through read(), which feeds,
 * finishes and takes the outcome in that order. Documents come from Route and its builders, or are
 * joined by hand where a test needs text those would not write. Routes run along the equator at a
 * set speed, so an expected distance is speed times seconds: 600 s at 5 m/s is 3000 m. Some tests
 * write a bad value over a good one in the finished text.
 */
#include "tools/recordings/track_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/recordings/import_fakes.h"
#include "tools/recordings/track_files.h"

namespace velotrak {
namespace {

using testing::FixedZone;
using testing::GpxOptions;
using testing::GpxTrack;
using testing::Route;
using testing::TcxOptions;

const std::string gpx11 = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
const std::string tcx2 =
    "<TrainingCenterDatabase "
    "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">\n";

// Takes its values as text, so that a test can pass a time such as "yesterday". The newline at the
// end counts in the expected error lines.
std::string point(const char* lat, const char* lon, const char* time) {
  return std::string("<trkpt lat=\"") + lat + "\" lon=\"" + lon + "\"><time>" + time +
         "</time></trkpt>\n";
}

// Reads a whole document in one chunk, in the zone given.
RecordingOutcome read(const std::string& document, bool all_sports = false,
                      const LocalZone& zone = FixedZone()) {
  TrackReader reader(zone, all_sports);
  // finish() finds what only the end of a document can show, such as a root left open. After a
  // failed feed it is not called, and the outcome carries that first error.
  if (reader.feed(document)) reader.finish();
  return reader.take_outcome();
}

// Allows half a percent of the expected value, 15 m for 3000 m. The small constant keeps the
// tolerance above zero when the expected value is 0.
void expect_near_relative(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * 0.005 + 1e-9) << what;
}

TEST(TrackReaderTest, RefusalsAndTheirLines) {
  struct Row {
    const char* what;
    std::string document;
    std::size_t line;
    std::string reason;
  };
  const std::string good_point = point("0", "0", "2026-06-12T07:00:00Z");
  std::string deep = gpx11;
  for (int i = 0; i < 200; ++i) deep += "<extensions>\n";
  const Row rows[] = {
      {"malformed", gpx11 + "<trk>\n<trkseg>\n</trk>\n", 4, "mismatched tag"},
      {"cut short", gpx11 + "<trk>\n<trkseg>\n" + good_point, 5, "no element found"},
      {"junk after the root", gpx11 + "<trk><trkseg>" + good_point + "</trkseg></trk></gpx>\nx", 4,
       "junk after document element"},
      {"other root", "<?xml version=\"1.0\"?>\n<kml>\n</kml>\n", 2,
       "unknown format (root element kml)"},
      {"gpx of another namespace", "<gpx xmlns=\"http://www.topografix.com/GPX/1/2\"/>", 1,
       "unknown format (root element gpx)"},
      {"nested too deeply", deep, 101, "elements nested more than 100 deep"},
      {"a start tag beyond the parser's memory",
       gpx11 + "<trk><trkseg><trkpt lat=\"0\" lon=\"0\" x=\"" +
           std::string(TrackReader::parser_memory_limit, 'x') + "\"/>",
       0, "out of memory"},
      {"points without readable times",
       gpx11 + "<trk><trkseg><trkpt lat=\"1\" lon=\"1\"/>" + point("1", "1", "yesterday") +
           point("1", "1", "2026-02-30T07:00:00Z") + "</trkseg></trk></gpx>",
       0, no_times},
      {"a TCX activity of untimed points",
       tcx2 + "<Activities><Activity><Lap><Track><Trackpoint><DistanceMeters>5</DistanceMeters>"
              "</Trackpoint></Track></Lap></Activity></Activities></TrainingCenterDatabase>",
       0, no_times},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const RecordingOutcome outcome = read(row.document);
    // Ends the whole test when there is no error, since the next lines dereference it; rows after
    // this one are then not run.
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->line, row.line);
    EXPECT_EQ(outcome.error->reason, row.reason);
    EXPECT_TRUE(outcome.rides.empty());
  }
}

// The same ride in each form that devices and programs write.
TEST(TrackReaderTest, GpxVersionsNamespacesAndByteOrderMark) {
  const GpxTrack track{Route().ride(600, 5.0), "Loop", ""};
  struct Row {
    const char* what;
    GpxOptions options;
  };
  // A gpx root without a namespace is taken like 1.0 and 1.1, while one in an unknown namespace is
  // among the refusals above. The byte order mark stands before the XML declaration, where it must
  // not be taken for text.
  const Row rows[] = {
      {"1.1", {"1.1", false, ""}},
      {"1.0", {"1.0", false, ""}},
      {"no namespace", {"", false, ""}},
      {"a byte order mark", {"1.1", true, ""}},
      {"no namespace and a byte order mark", {"", true, ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const RecordingOutcome outcome = read(testing::gpx_document({track}, row.options));
    ASSERT_FALSE(outcome.error) << outcome.error->reason;
    ASSERT_EQ(outcome.rides.size(), 1u);
    expect_near_relative(outcome.rides[0].distance_m, 3000.0, "distance");
    expect_near_relative(outcome.rides[0].time_s, 600.0, "time");
    EXPECT_EQ(outcome.rides[0].comment, "Loop");
  }
}

TEST(TrackReaderTest, AllTracksAndSegmentsOfADayAreOneRide) {
  // An empty track, an untimed one, then two timed tracks, the second of
  // two segments. Neither the 5 km jump between the segments nor the hour
  // between the tracks counts.
  std::string document = gpx11 + "<trk><name>Empty</name></trk>\n";
  // This point lies more than a thousand kilometres from the others, so the distance would show it
  // at once if it were counted.
  document += "<trk><name>Untimed</name><trkseg><trkpt lat=\"9\" lon=\"9\"/></trkseg></trk>\n";
  GpxOptions options;
  // The document's own name must not become the ride's comment, which is expected from a track.
  options.metadata_name = "Tour";
  const std::string tracks = testing::gpx_document(
      {{Route().ride(600, 5.0), "", ""},
       {Route(testing::ride_start + 3600).ride(300, 8.0).new_segment(120, 5000).ride(300, 8.0),
        "Second part", ""}},
      options);
  // Only the part from the metadata on is taken, as the XML declaration and the gpx start tag are
  // there already. It brings the end tag of the root with it.
  document += tracks.substr(tracks.find("<metadata>"));
  const RecordingOutcome outcome = read(document);
  ASSERT_FALSE(outcome.error) << outcome.error->reason;
  ASSERT_EQ(outcome.rides.size(), 1u);
  const RecordedRide& ride = outcome.rides[0];
  EXPECT_DOUBLE_EQ(ride.start_time, testing::ride_start);
  // The first track gives 600 s at 5 m/s, 3000 m; the two segments of the second give 300 s at 8
  // m/s each, 4800 m together. The time is 600 + 300 + 300 s, without the gaps.
  expect_near_relative(ride.distance_m, 3000.0 + 4800.0, "distance");
  expect_near_relative(ride.time_s, 1200.0, "time");
  expect_near_relative(ride.max_speed, 8.0, "maximum speed");
  // The first track name of the ride that gives a comment.
  EXPECT_EQ(ride.comment, "Second part");
}

TEST(TrackReaderTest, ATrackOnAnotherLocalDayBeginsARide) {
  // Tracks at 07:00 and 21:00 UTC of one day and 07:00 of the next.
  const std::string document = testing::gpx_document({
      {Route().ride(600, 5.0), "Monday", ""},
      {Route(testing::ride_start + 14 * 3600).ride(600, 5.0), "Monday evening", ""},
      {Route(testing::ride_start + 24 * 3600).ride(1200, 5.0), "Tuesday", ""},
  });
  struct Row {
    double zone_hours;
    std::vector<double> distances;
    std::vector<const char*> comments;
  };
  // The third track is 1200 s long, 6000 m against 3000 m for each of the others, so the distances
  // tell which tracks were joined: 3000 + 3000 and 6000 at UTC, 3000 and 3000 + 6000 in the other
  // two zones. The comment is that of the first track joined.
  const Row rows[] = {
      {0.0, {6000.0, 6000.0}, {"Monday", "Tuesday"}},
      // 21:00 UTC is already Tuesday at UTC+4.
      {4.0, {3000.0, 9000.0}, {"Monday", "Monday evening"}},
      // At UTC-8 07:00 UTC is the evening before: Monday's first ride is
      // Sunday's, and the evening's and Tuesday's morning ride are Monday's.
      {-8.0, {3000.0, 9000.0}, {"Monday", "Monday evening"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zone_hours);
    const FixedZone zone(row.zone_hours);
    const RecordingOutcome outcome = read(document, false, zone);
    // The sizes must agree before the loop below indexes both lists.
    ASSERT_EQ(outcome.rides.size(), row.distances.size());
    for (std::size_t i = 0; i < row.distances.size(); ++i) {
      expect_near_relative(outcome.rides[i].distance_m, row.distances[i], "distance");
      EXPECT_EQ(outcome.rides[i].comment, row.comments[i]);
    }
  }
  // A track that runs over midnight stays one ride.
  const RecordingOutcome late = read(
      testing::gpx_document({{Route(testing::ride_start + 16 * 3600).ride(3600, 5.0), "", ""}}));
  // The track starts at 23:00 UTC and its last point falls on 00:00:00 of the next day; days
  // divide tracks from each other, not the points within one.
  ASSERT_EQ(late.rides.size(), 1u);
  expect_near_relative(late.rides[0].time_s, 3600.0, "time over midnight");
}

TEST(TrackReaderTest, PointsWithoutReadableTimesAreLeftOut) {
  const std::string document = gpx11 + "<trk><trkseg>" + point("0", "0", "2026-06-12T07:00:00Z") +
                               "<trkpt lat=\"0\" lon=\"0.5\"/>\n" + point("0", "1", "not a time") +
                               point("0", "0.001", "2026-06-12T07:00:10Z") +
                               "</trkseg></trk></gpx>";
  const RecordingOutcome outcome = read(document);
  ASSERT_EQ(outcome.rides.size(), 1u);
  // 0.001 degrees along the equator is 111.195 m. The two points left out lie 55 km and 111 km
  // from the start, so taking either as a place on the way would spoil the figure.
  EXPECT_NEAR(outcome.rides[0].distance_m, 111.195, 0.01);
  EXPECT_DOUBLE_EQ(outcome.rides[0].time_s, 10.0);
}

TEST(TrackReaderTest, OnlyTheFormatsOwnElementsCount) {
  // Extensions may hold elements named like GPX ones; routes are passed
  // over; a name with markup inside keeps its text.
  const std::string document =
      gpx11 +
      "<rte><rtept lat=\"5\" lon=\"5\"><time>2026-06-12T05:00:00Z</time></rtept></rte>\n"
      "<trk><name>Lake <![CDATA[&]]> back</name><extensions><x:trkseg "
      "xmlns:x=\"urn:other\"><x:trkpt lat=\"9\" lon=\"9\"><time>2026-06-12T06:00:00Z</time>"
      "</x:trkpt></x:trkseg><x:type xmlns:x=\"urn:other\">running</x:type></extensions>\n"
      "<link href=\"x\"><type>running</type></link><trkseg>\n" +
      point("0", "0", "2026-06-12T07:00:00Z") +
      "<trkpt lat=\"0\" lon=\"0.001\"><extensions><time xmlns=\"urn:other\">x</time>"
      "</extensions><time>2026-06-12T07:00:10Z</time></trkpt>\n"
      "</trkseg></trk></gpx>";
  const RecordingOutcome outcome = read(document);
  ASSERT_FALSE(outcome.error) << outcome.error->reason;
  // A ride here also shows that neither "running", in the extensions or in the link, was taken for
  // the track's type: this read keeps cycling only and would have skipped the track.
  ASSERT_EQ(outcome.rides.size(), 1u);
  // The CDATA section can make the parser hand out the name in pieces, which have to be joined in
  // order, blanks included.
  EXPECT_EQ(outcome.rides[0].comment, "Lake & back");
  EXPECT_NEAR(outcome.rides[0].distance_m, 111.195, 0.01);
  // This is 07:00 UTC, the first track point's time, not the 05:00 of the route point or the 06:00
  // inside the extensions.
  EXPECT_DOUBLE_EQ(outcome.rides[0].start_time, 1781247600.0);
}

TEST(TrackReaderTest, GpxTrackTypes) {
  struct Row {
    const char* type;
    bool taken;
  };
  const Row rows[] = {
      {"cycling", true},     {"Biking", true},          {"ride", true},
      {"road_biking", true}, {"MOUNTAIN_BIKING", true}, {"indoor_cycling", true},
      {"e-bike ride", true}, {"  Cycling \n", true},    {"running", false},
      {"walking", false},    {"motorcycling", false},   {"t", false},
  };
  // Each document is read twice. With the filter, a track of another sport gives one skipped
  // entry, no ride and no error; when every sport is asked for, the same text gives a ride, so it
  // was the type alone that kept it out. "motorcycling" holds the word "cycling" and is still not
  // taken.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    const std::string document =
        testing::gpx_document({{Route().ride(600, 5.0), "Trip", row.type}});
    const RecordingOutcome outcome = read(document);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.rides.size(), row.taken ? 1u : 0u);
    EXPECT_EQ(outcome.skipped.size(), row.taken ? 0u : 1u);
    EXPECT_EQ(read(document, true).rides.size(), 1u) << "every sport asked for";
  }
  // The sport as the message names it; a cycling track beside a run is
  // still a ride.
  const RecordingOutcome mixed = read(testing::gpx_document(
      {{Route().ride(600, 3.0), "Jog", "Running"},
       {Route(testing::ride_start + 3600).ride(600, 5.0), "Back", "cycling"}}));
  ASSERT_EQ(mixed.rides.size(), 1u);
  EXPECT_EQ(mixed.rides[0].comment, "Back");
  // Both tracks are on one day and would be joined if the jog were taken, adding its 600 s at 3
  // m/s, 1800 m.
  expect_near_relative(mixed.rides[0].distance_m, 3000.0, "only the ride's distance");
  // The file has "Running"; the reason carries the name in lower case.
  EXPECT_EQ(mixed.skipped, (std::vector<SkipReason>{{"running", true}}));
}

// Laps split one recording: auto-laps every 5 minutes of a one-hour ride
// lose no time between them.
TEST(TrackReaderTest, TcxLapsAreSplitsOfOneSequence) {
  TcxOptions options;
  options.lap_seconds = 300;
  const RecordingOutcome outcome = read(testing::tcx_document(Route().ride(3600, 5.0), options));
  ASSERT_EQ(outcome.rides.size(), 1u);
  // One hour makes 12 laps. tcx_document starts each new lap at the first point after the
  // boundary, as at 301 s, so the second from 300 to 301 lies between two laps. Losing it at each
  // of the 11 boundaries would give 3589 s.
  EXPECT_DOUBLE_EQ(outcome.rides[0].time_s, 3600.0);
  expect_near_relative(outcome.rides[0].distance_m, 18000.0, "distance");
  expect_near_relative(outcome.rides[0].max_speed, 5.0, "maximum speed");
}

TEST(TrackReaderTest, TcxTheLapsFiguresAreTheDevicesOwn) {
  // The device counted 620 s and 3100 m over the points' 600 s and 3000 m.
  TcxOptions options;
  options.lap_seconds = 300;
  // One pair for each of the two laps, added up: 305.5 + 314.5 = 620 s and 1520 + 1580 = 3100 m.
  options.lap_totals = {{305.5, 1520.0}, {314.5, 1580.0}};
  const Route route = Route().ride(600, 5.0);
  RecordingOutcome outcome = read(testing::tcx_document(route, options));
  ASSERT_EQ(outcome.rides.size(), 1u);
  EXPECT_DOUBLE_EQ(outcome.rides[0].time_s, 620.0);
  EXPECT_DOUBLE_EQ(outcome.rides[0].distance_m, 3100.0);
  // A lap without its figures: the points decide both.
  options.lap_totals.pop_back();
  // The first lap's 305.5 s and 1520 m alone would cover half the ride, so a sum with a lap
  // missing is not used at all.
  outcome = read(testing::tcx_document(route, options));
  ASSERT_EQ(outcome.rides.size(), 1u);
  EXPECT_DOUBLE_EQ(outcome.rides[0].time_s, 600.0);
  expect_near_relative(outcome.rides[0].distance_m, 3000.0, "distance from the points");
}

TEST(TrackReaderTest, TcxMaximumSpeedFromTheLapsOnlyWithoutAStretch) {
  const std::string lap =
      "<Lap StartTime=\"2026-06-12T07:00:00Z\"><TotalTimeSeconds>3000</TotalTimeSeconds>"
      "<DistanceMeters>30000</DistanceMeters><MaximumSpeed>15.5</MaximumSpeed>";
  // No trackpoints at all: a ride from its lap, dated by the lap's start.
  RecordingOutcome outcome = read(tcx2 + "<Activities><Activity Sport=\"Biking\"><Id>x</Id>" + lap +
                                  "</Lap></Activity></Activities></TrainingCenterDatabase>");
  ASSERT_EQ(outcome.rides.size(), 1u);
  EXPECT_DOUBLE_EQ(outcome.rides[0].start_time, testing::ride_start);
  EXPECT_DOUBLE_EQ(outcome.rides[0].distance_m, 30000.0);
  // The lap's average is 30000 m in 3000 s, 10 m/s. The maximum of 15.5 lies above it and stands.
  EXPECT_DOUBLE_EQ(outcome.rides[0].max_speed, 15.5);
  // There are no Notes here, so the activity's Id gives the comment, whatever its text.
  EXPECT_EQ(outcome.rides[0].comment, "x");
  // Points of a 10 s stretch: their speed, not the lap's.
  std::string tcx = testing::tcx_document(Route().ride(60, 4.0), {});
  // The figure goes into the lap just before its first Track. The 60 s of points are long enough
  // for a 10 s stretch, so their 4 m/s is expected although the lap says 15.5.
  tcx.insert(tcx.find("<Track>"), "<MaximumSpeed>15.5</MaximumSpeed>\n");
  outcome = read(tcx);
  ASSERT_EQ(outcome.rides.size(), 1u);
  expect_near_relative(outcome.rides[0].max_speed, 4.0, "the stretch");
}

TEST(TrackReaderTest, TcxSports) {
  struct Row {
    const char* sport;
    bool taken;
    const char* named;
  };
  // For an empty sport tcx_document leaves the attribute out. An activity that names no sport is
  // taken as a ride, while one that says "Other" is skipped.
  const Row rows[] = {{"Biking", true, ""},
                      {"", true, ""},
                      {"Running", false, "running"},
                      {"Other", false, "other"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sport);
    TcxOptions options;
    options.sport = row.sport;
    const std::string tcx = testing::tcx_document(Route().ride(600, 5.0), options);
    const RecordingOutcome outcome = read(tcx);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.rides.size(), row.taken ? 1u : 0u);
    if (!row.taken) {
      EXPECT_EQ(outcome.skipped, (std::vector<SkipReason>{{row.named, true}}));
    }
    EXPECT_EQ(read(tcx, true).rides.size(), 1u);
  }
}

TEST(TrackReaderTest, TcxActivitiesNotCourses) {
  // The third point has a time but no position. It must neither end the recording nor add to the
  // distance, which comes from the first two, 0.001 degrees apart.
  const std::string trackpoint =
      "<Trackpoint><Time>2026-06-12T07:00:00Z</Time><Position><LatitudeDegrees>0"
      "</LatitudeDegrees><LongitudeDegrees>0</LongitudeDegrees></Position></Trackpoint>"
      "<Trackpoint><Time>2026-06-12T07:00:10Z</Time><Position><LatitudeDegrees>0"
      "</LatitudeDegrees><LongitudeDegrees>0.001</LongitudeDegrees></Position></Trackpoint>"
      "<Trackpoint><Time>2026-06-12T07:00:20Z</Time></Trackpoint>";
  // The course holds the same points as the activities and comes first, so it would show as one
  // more ride if courses were read.
  const std::string document =
      tcx2 + "<Courses><Course><Track>" + trackpoint + "</Track></Course></Courses>\n" +
      "<Activities><Activity Sport=\"Biking\"><Id>2026-06-12T07:00:00Z</Id><Lap><Track>" +
      trackpoint + "</Track></Lap><Notes>Commute</Notes></Activity>\n" +
      "<Activity><Id>Second</Id><Lap><Track>" + trackpoint + "</Track></Lap></Activity>" +
      "</Activities></TrainingCenterDatabase>";
  TrackReader reader(FixedZone(), false);
  ASSERT_TRUE(reader.feed(document) && reader.finish()) << reader.error().reason;
  EXPECT_EQ(reader.format(), TrackFileFormat::tcx);
  const RecordingOutcome outcome = reader.take_outcome();
  // Both activities start at the same moment and are still two rides: activities are not joined by
  // day as GPX tracks are.
  ASSERT_EQ(outcome.rides.size(), 2u);
  // This activity has both an Id and Notes, and the Notes are used; the next one has only its Id.
  EXPECT_EQ(outcome.rides[0].comment, "Commute");
  EXPECT_EQ(outcome.rides[1].comment, "Second");
  EXPECT_NEAR(outcome.rides[1].distance_m, 111.195, 0.01);
}

// A lap figure that cannot be the device's is not used: the points' figure
// stands instead (a ride of 5 minutes at 5 m/s, 1500 m in 300 s); with no
// points to stand in, the recording is refused with the reason.
TEST(TrackReaderTest, TcxLapFiguresThatCannotBeTheDevicesAreNotUsed) {
  struct Row {
    const char* what;
    const char* time;
    const char* distance;
    double seconds, metres;
  };
  // The points give 300 s and 1500 m, so a figure that is refused shows up as one of these. Time
  // and distance are judged one by one, against the points as well as by themselves: a 0 is
  // readable but cannot hold over 1500 m of track. 1e30 m in 300 s is beyond any speed, and
  // 36000000 s is 10000 hours.
  const Row rows[] = {
      {"the device's own", "310", "1550", 310, 1550},
      {"a negative distance", "300", "-20000", 300, 1500},
      {"a distance not a number", "300", "NaN", 300, 1500},
      {"a distance of letters", "300", "abc", 300, 1500},
      {"a negative time", "-3600", "1500", 300, 1500},
      {"an infinite time", "INF", "1500", 300, 1500},
      {"a time of 0 over 5 minutes of points", "0", "1500", 300, 1500},
      {"a distance of 0 over 1.5 km of points", "300", "0", 300, 1500},
      {"a distance no bicycle rides in the time", "300", "1e30", 300, 1500},
      {"a time longer than any ride", "36000000", "1500", 300, 1500},
      // A timer that ran on past the points (a recording that lost its
      // points, laps written twice) is still the device's own figure.
      {"a time longer than the points' span", "1000", "1500", 1000, 1500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TcxOptions options;
    // Two markers that the row's texts replace below, since the option holds numbers and could not
    // carry "abc". They are written without decimals, so the searches for ">777<" and ">8888<"
    // find them.
    options.lap_totals = {{777, 8888}};
    std::string tcx = testing::tcx_document(Route().ride(300, 5.0), options);
    tcx.replace(tcx.find(">777<") + 1, 3, row.time);
    // Searched for anew, because the time written in above may have changed the length of the text
    // before it. The + 1 steps over the ">".
    tcx.replace(tcx.find(">8888<") + 1, 4, row.distance);
    const RecordingOutcome outcome = read(tcx);
    ASSERT_FALSE(outcome.error) << outcome.error->reason;
    ASSERT_EQ(outcome.rides.size(), 1u);
    EXPECT_NEAR(outcome.rides[0].time_s, row.seconds, 0.5);
    EXPECT_NEAR(outcome.rides[0].distance_m, row.metres, row.metres * 0.005);
  }
  // Without points: the laps' figures or nothing.
  const struct {
    const char *time, *distance, *reason;
  } refusals[] = {
      {"3000", "-20000", "unreadable lap figure (DistanceMeters -20000)"},
      {"3000", "1e308", "unreadable lap figure (DistanceMeters 1e308)"},
      {"36000000", "30000", "unreadable lap figure (TotalTimeSeconds 36000000)"},
  };
  // The lap's other figure is a good one in each row, and the recording is refused all the same.
  // The reason names the element and gives the value as the file wrote it.
  for (const auto& row : refusals) {
    SCOPED_TRACE(row.reason);
    const RecordingOutcome refused = read(
        tcx2 +
        "<Activities><Activity Sport=\"Biking\"><Id>x</Id><Lap StartTime=\"2026-06-12T07:00:00Z\">"
        "<TotalTimeSeconds>" +
        row.time + "</TotalTimeSeconds><DistanceMeters>" + row.distance +
        "</DistanceMeters></Lap></Activity></Activities></TrainingCenterDatabase>");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->reason, row.reason);
  }
}

// A point with a coordinate or distance that cannot be read is left out, and
// the rest of the file still read; a running distance that goes backwards
// is not taken for the trip.
TEST(TrackReaderTest, UnreadablePointsAreLeftOutNotTheFile) {
  const Route route = Route().ride(600, 5.0);
  // Letters, a number beyond the 90 degrees a latitude can have, and a sign without digits.
  for (const char* bad : {"no", "91", "-"}) {
    SCOPED_TRACE(bad);
    std::string gpx = testing::gpx_of(route);
    // Searching from the middle of the text picks a point well inside the ride, and the 5 steps
    // over lat=" to the value. With that point gone its neighbours are 10 m apart on the same
    // line, so the distance stays 3000 m.
    const std::size_t at = gpx.find("lat=\"", gpx.find("<trkpt", gpx.size() / 2)) + 5;
    gpx.replace(at, gpx.find('"', at) - at, bad);
    RecordingOutcome outcome = read(gpx);
    ASSERT_FALSE(outcome.error) << outcome.error->reason;
    ASSERT_EQ(outcome.rides.size(), 1u);
    expect_near_relative(outcome.rides[0].distance_m, 3000.0, "GPX distance");

    std::string tcx = testing::tcx_document(route, {});
    // The 17 is the length of the tag, so the search ends at the first character of the value.
    const std::size_t lat = tcx.find("<LatitudeDegrees>", tcx.size() / 2) + 17;
    tcx.replace(lat, tcx.find('<', lat) - lat, bad);
    outcome = read(tcx);
    ASSERT_FALSE(outcome.error) << outcome.error->reason;
    ASSERT_EQ(outcome.rides.size(), 1u);
    expect_near_relative(outcome.rides[0].distance_m, 3000.0, "TCX distance");
  }
  // The points' DistanceMeters starting again from 0 half way.
  TcxOptions device;
  device.device_scale = 1.0;
  std::string tcx = testing::tcx_document(route, device);
  const std::size_t half = tcx.find("<DistanceMeters>", tcx.size() / 2);
  // From about the middle on, each distance is lowered by 1500 m: the column climbs to about 1500,
  // drops to about 0 and ends at 1500. Taking its last value would halve the trip. The replaced
  // text lies after `at`, so a change of its length does not upset the search from at + 1.
  for (std::size_t at = half; at != std::string::npos; at = tcx.find("<DistanceMeters>", at + 1)) {
    const std::size_t value = at + 16, end = tcx.find('<', value);
    const double metres = std::stod(tcx.substr(value, end - value));
    tcx.replace(value, end - value, std::to_string(metres - 1500.0));
  }
  const RecordingOutcome outcome = read(tcx);
  ASSERT_EQ(outcome.rides.size(), 1u);
  expect_near_relative(outcome.rides[0].distance_m, 3000.0, "distance going backwards");
}

// Routes, waypoints and courses are no ride, nor is a document of nothing:
// each is skipped, not refused.
TEST(TrackReaderTest, WhatHoldsNoRideIsSkipped) {
  struct Row {
    const char* what;
    std::string document;
    SkipReason reason;
  };
  // The route point has a time and still makes no ride. Waypoints beside an empty track get the
  // same reason as a route, while a gpx element with nothing in it has a reason of its own.
  const Row rows[] = {
      {"a GPX route",
       "<gpx xmlns=\"http://www.topografix.com/GPX/1/0\"><rte><rtept lat=\"1\" lon=\"1\">"
       "<time>2026-06-12T07:00:00Z</time></rtept></rte></gpx>",
       route_not_ride},
      {"waypoints and an empty track",
       gpx11 + "<wpt lat=\"1\" lon=\"1\"><time>2026-06-12T07:00:00Z</time></wpt>"
               "<trk><trkseg></trkseg></trk></gpx>",
       route_not_ride},
      {"a TCX course",
       tcx2 + "<Courses><Course><Track><Trackpoint><Time>2026-06-12T07:00:00Z</Time>"
              "</Trackpoint></Track></Course></Courses></TrainingCenterDatabase>",
       route_not_ride},
      {"a GPX of nothing", gpx11 + "</gpx>", empty_recording},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const RecordingOutcome outcome = read(row.document);
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(outcome.rides.empty());
    // Comparing the whole list also shows that the reason is given once.
    EXPECT_EQ(outcome.skipped, (std::vector<SkipReason>{row.reason}));
  }
}

// The Biking activities of a multisport session are one ride; its other
// sports are left out.
TEST(TrackReaderTest, TcxMultisportSession) {
  // tcx_document writes a whole document, so only the Activity element with its end tag is cut
  // out, ready to be put inside the session.
  const auto activity = [](const char* sport, double start, double speed) {
    TcxOptions options;
    options.sport = sport;
    std::string tcx = testing::tcx_document(Route(start).ride(600, speed), options);
    const std::size_t from = tcx.find("<Activity ");
    return tcx.substr(from, tcx.find("</Activities>") - from);
  };
  const double t = testing::ride_start;
  const std::string document =
      tcx2 + "<Activities><MultiSportSession><Id>2026-06-12T07:00:00Z</Id><FirstSport>" +
      activity("Biking", t, 5.0) + "</FirstSport><NextSport>" + activity("Running", t + 700, 3.0) +
      "</NextSport><NextSport>" + activity("Biking", t + 1400, 6.0) +
      "</NextSport></MultiSportSession></Activities></TrainingCenterDatabase>";
  const RecordingOutcome outcome = read(document);
  ASSERT_FALSE(outcome.error) << outcome.error->reason;
  ASSERT_EQ(outcome.rides.size(), 1u);
  EXPECT_DOUBLE_EQ(outcome.rides[0].start_time, t);
  // 600 s at 5 m/s and 600 s at 6 m/s, 3000 + 3600 m. The run's 1800 m is left out.
  expect_near_relative(outcome.rides[0].distance_m, 6600.0, "both legs");
  // The 800 s between the end of the first leg and the start of the second are not ridden time.
  EXPECT_NEAR(outcome.rides[0].time_s, 1200.0, 1.0);
  EXPECT_EQ(outcome.skipped, (std::vector<SkipReason>{{"running", true}}));
  EXPECT_EQ(outcome.format, RecordingFormat::tcx);
}

// The elevations of a ride that climbs 300 m in an hour over rolling ground,
// as a device's barometer counts them (its FIT total: 300 m), with the noise
// of a GPS of up to 3 m: the climb of the GPX's <ele> and of the TCX's
// AltitudeMeters comes within 10% of the device's; flat ground with the same
// noise climbs next to nothing.
TEST(TrackReaderTest, TheClimbOfTheElevationsKeepsGpsNoiseOut) {
  // A steady rise that reaches `climb` at second 3600, plus noise within 3 m either way. The noise
  // is computed from the second, so every run of the test sees the same values.
  const auto elevation = [](int second, double climb) {
    const double noise = 3.0 * std::sin(second * 2.3) * std::cos(second * 0.7);
    return 100.0 + climb * second / 3600.0 + noise;
  };
  // Puts an elevation before each match of `before`, which occurs once in each point. The nth
  // match gets the elevation of second n, counted from 0, which holds because the route has a
  // point a second. The GPX points already have an ele of 12.5; the new one follows it, and the
  // later one is expected to count.
  const auto with_elevations = [&](std::string document, const std::string& before,
                                   const std::string& element, double climb) {
    int second = 0;
    for (std::size_t at = document.find(before); at != std::string::npos;
         at = document.find(before, at + 1)) {
      const std::string text =
          "<" + element + ">" + std::to_string(elevation(second++, climb)) + "</" + element + ">";
      document.insert(at, text);
      // Moves on to where the match now stands. Without this the next search would find the same
      // match again and never end.
      at += text.size();
    }
    return document;
  };
  const Route route = Route().ride(3600, 5.0);
  for (const double climb : {300.0, 0.0}) {
    SCOPED_TRACE(climb);
    const RecordingOutcome gpx =
        read(with_elevations(testing::gpx_of(route), "<time>", "ele", climb));
    const RecordingOutcome tcx = read(
        with_elevations(testing::tcx_document(route, {}), "<Position>", "AltitudeMeters", climb));
    for (const RecordingOutcome* outcome : {&gpx, &tcx}) {
      ASSERT_EQ(outcome->rides.size(), 1u);
      ASSERT_TRUE(outcome->rides[0].climb_m);
      // 300 m may be off by 30 m. For flat ground a share of the climb would be 0, so 15 m is
      // allowed instead; the noise added up rise by rise would come to thousands of metres.
      EXPECT_NEAR(*outcome->rides[0].climb_m, climb, climb > 0 ? climb * 0.1 : 15.0);
    }
  }
}

TEST(TrackReaderTest, NamesAreCutAsTheyAreRead) {
  std::string document = gpx11 + "<trk><name>";
  // A million letters, with an XML comment after each thousand so that the name reaches the reader
  // in many pieces. The limit has to hold for their sum, and the XML comments leave nothing in the
  // name.
  for (int i = 0; i < 1000; ++i) document += std::string(1000, 'n') + "<!-- -->";
  document += "</name><trkseg>" + point("0", "0", "2026-06-12T07:00:00Z") + "</trkseg></trk></gpx>";
  const RecordingOutcome outcome = read(document);
  ASSERT_EQ(outcome.rides.size(), 1u);
  // The long name is cut to the limit, and the recording is read on to its single point.
  EXPECT_EQ(outcome.rides[0].comment, std::string(max_comment_size, 'n'));
}

TEST(TrackReaderTest, AValueBeyondItsLimitIsUnreadable) {
  // Blanks round a value do not count toward its limit: with 20000 of them the first time is still
  // read. The 300 zeros of the second belong to the value itself and make it too long, although
  // they would not change the time.
  const std::string padded_time =
      std::string(10000, ' ') + "2026-06-12T07:00:00Z" + std::string(10000, '\n');
  const std::string long_time = "2026-06-12T07:00:00." + std::string(300, '0') + "Z";
  const std::string document = gpx11 + "<trk><trkseg><trkpt lat=\"0\" lon=\"0\"><time>" +
                               padded_time + "</time></trkpt><trkpt lat=\"0\" lon=\"1\"><time>" +
                               long_time + "</time></trkpt></trkseg></trk></gpx>";
  const RecordingOutcome outcome = read(document);
  ASSERT_EQ(outcome.rides.size(), 1u);
  EXPECT_DOUBLE_EQ(outcome.rides[0].start_time, testing::ride_start);
  EXPECT_DOUBLE_EQ(outcome.rides[0].distance_m, 0.0) << "the second point was left out";
}

}  // namespace
}  // namespace velotrak
