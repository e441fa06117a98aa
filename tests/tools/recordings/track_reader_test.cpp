#include "tools/recordings/track_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace velotrak {
namespace {

const std::string gpx11 = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
const std::string tcx2 =
    "<TrainingCenterDatabase "
    "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">\n";

std::string point(const char* lat, const char* lon, const char* time) {
  return std::string("<trkpt lat=\"") + lat + "\" lon=\"" + lon + "\"><time>" + time +
         "</time></trkpt>\n";
}

TEST(TrackReaderTest, ErrorsAndTheirLines) {
  struct Row {
    const char* what;
    std::string document;
    std::size_t line;
    const char* reason;
  };
  const std::string good_point = point("0", "0", "2026-06-12T07:00:00Z");
  const Row rows[] = {
      {"malformed", gpx11 + "<trk>\n<trkseg>\n</trk>\n", 4, "mismatched tag"},
      {"cut short", gpx11 + "<trk>\n<trkseg>\n" + good_point, 5, "no element found"},
      {"junk after the root", gpx11 + "<trk><trkseg>" + good_point + "</trkseg></trk></gpx>\nx", 4,
       "junk after document element"},
      {"other root", "<?xml version=\"1.0\"?>\n<kml>\n</kml>\n", 2,
       "unknown format (root element kml)"},
      {"gpx of another namespace", "<gpx xmlns=\"http://www.topografix.com/GPX/1/2\"/>", 1,
       "unknown format (root element gpx)"},
      {"gpx of no namespace", "\n<gpx/>", 2, "unknown format (root element gpx)"},
      {"bad time",
       gpx11 + "<trk><trkseg>\n" + good_point + point("0", "0", "2026-06-12T07:00") +
           "</trkseg></trk></gpx>",
       4, "bad time"},
      {"latitude out of range",
       gpx11 + "<trk><trkseg>\n\n" + point("90.5", "0", "2026-06-12T07:00:00Z"), 4,
       "bad coordinate"},
      {"longitude not a number",
       gpx11 + "<trk><trkseg>\n" + point("1", "east", "2026-06-12T07:00:00Z"), 3, "bad coordinate"},
      {"no longitude", gpx11 + "<trk><trkseg>\n<trkpt lat=\"1\"/>", 3, "bad coordinate"},
      {"track of untimed points",
       gpx11 + "<trk><trkseg>" + good_point +
           "</trkseg></trk>\n<trk>\n<trkseg><trkpt lat=\"1\" "
           "lon=\"1\"/></trkseg></trk></gpx>",
       4, "track without timed points"},
      {"no track", gpx11 + "<wpt lat=\"1\" lon=\"1\"><time>2026-06-12T07:00:00Z</time></wpt></gpx>",
       1, "no track with timed points"},
      {"TCX activity of no points", tcx2 + "<Activities>\n<Activity><Id>x</Id></Activity>", 3,
       "activity without timed points"},
      {"TCX bad distance",
       tcx2 + "<Activities><Activity><Lap><Track><Trackpoint><Time>2026-06-12T07:00:00Z</Time>\n"
              "<DistanceMeters>-3</DistanceMeters>",
       3, "bad distance"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TrackReader reader;
    const bool ok = reader.feed(row.document) && reader.finish();
    ASSERT_FALSE(ok);
    EXPECT_EQ(reader.error().line, row.line);
    EXPECT_EQ(reader.error().reason, row.reason);
  }
}

TEST(TrackReaderTest, OnlyTheFormatsOwnElementsCount) {
  // Extensions may hold elements named like GPX ones; untimed points and
  // routes are passed over; a name with markup inside keeps its text.
  const std::string document =
      gpx11 +
      "<rte><rtept lat=\"5\" lon=\"5\"><time>2026-06-12T05:00:00Z</time></rtept></rte>\n"
      "<trk><name>Lake <![CDATA[&]]> back</name><extensions><x:trkseg "
      "xmlns:x=\"urn:other\"><x:trkpt lat=\"9\" lon=\"9\"><time>bad</time></x:trkpt>"
      "</x:trkseg></extensions>\n<trkseg>\n" +
      "<trkpt lat=\"3\" lon=\"3\"/>\n" + point("0", "0", "2026-06-12T07:00:00Z") +
      "<trkpt lat=\"0\" lon=\"0.001\"><extensions><time xmlns=\"urn:other\">x</time>"
      "</extensions><time>2026-06-12T07:00:10Z</time></trkpt>\n"
      "</trkseg></trk></gpx>";
  TrackReader reader;
  ASSERT_TRUE(reader.feed(document) && reader.finish()) << reader.error().reason;
  ASSERT_EQ(reader.tracks().size(), 1u);
  const TrackResult& track = reader.tracks()[0];
  EXPECT_EQ(track.name, "Lake & back");
  EXPECT_EQ(track.summary.points, 2u);
  EXPECT_NEAR(track.summary.distance_m, 111.195, 0.01);
  EXPECT_DOUBLE_EQ(track.summary.start_time, 1781247600.0);
}

TEST(TrackReaderTest, TcxActivitiesNotCourses) {
  const std::string trackpoint =
      "<Trackpoint><Time>2026-06-12T07:00:00Z</Time><Position><LatitudeDegrees>0"
      "</LatitudeDegrees><LongitudeDegrees>0</LongitudeDegrees></Position></Trackpoint>"
      "<Trackpoint><Time>2026-06-12T07:00:10Z</Time><Position><LatitudeDegrees>0"
      "</LatitudeDegrees><LongitudeDegrees>0.001</LongitudeDegrees></Position></Trackpoint>"
      "<Trackpoint><Time>2026-06-12T07:00:20Z</Time></Trackpoint>";
  const std::string document =
      tcx2 + "<Courses><Course><Track>" + trackpoint + "</Track></Course></Courses>\n" +
      "<Activities><Activity Sport=\"Biking\"><Id>2026-06-12T07:00:00Z</Id><Lap><Track>" +
      trackpoint + "</Track></Lap><Notes>Commute</Notes></Activity>\n" +
      "<Activity><Id>Second</Id><Lap><Track>" + trackpoint + "</Track></Lap></Activity>" +
      "</Activities></TrainingCenterDatabase>";
  TrackReader reader;
  ASSERT_TRUE(reader.feed(document) && reader.finish()) << reader.error().reason;
  ASSERT_EQ(reader.tracks().size(), 2u);
  EXPECT_EQ(reader.format(), TrackFileFormat::tcx);
  EXPECT_EQ(reader.tracks()[0].name, "Commute");
  EXPECT_EQ(reader.tracks()[0].second_name, "2026-06-12T07:00:00Z");
  EXPECT_EQ(reader.tracks()[0].line, 3u);
  EXPECT_EQ(reader.tracks()[1].name, "");
  EXPECT_EQ(reader.tracks()[1].second_name, "Second");
  EXPECT_EQ(reader.tracks()[1].summary.points, 2u);
}

}  // namespace
}  // namespace velotrak
