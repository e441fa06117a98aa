/*
 * Checks how read_selected_rides goes through several ride files held in memory, passes on the
 * rides that match tags and dates, and counts what it could not read. Each test builds the files
 * with two_bikes, collects the rides through read_all and compares them, the SelectionReading and
 * the sentence selection_head makes from it. The last test tries the tag filter syntax alone.
 */
#include "tools/reports/ride_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/memory_command_host.h"

namespace velotrak {
namespace {

// What a test keeps of a ride, in strings of its own. A ride without a date shows as "-", one
// without climbing as -1.
struct Seen {
  std::string file, bike;
  std::uint64_t line;
  std::string date;
  double climb;
};

std::vector<Seen> read_all(MemoryCommandHost& host, const RideSelection& selection,
                           SelectionReading& reading, RiderSettings settings = {}) {
  std::vector<Seen> seen;
  reading = read_selected_rides(host, selection, settings, [&](const LoggedRide& ride) {
    seen.push_back({std::string(ride.file), std::string(ride.bike), ride.line,
                    ride.date ? iso_date_text(*ride.date) : "-", ride.climb_m.value_or(-1)});
  });
  return seen;
}

MemoryCommandHost two_bikes() {
  MemoryCommandHost host;
  host.memory.files["RideInfo.dat"] =
      "\"6-12-91\",25.5,100,20,12.5,1.6,\"to work #commute\"\r\n"
      "\"6-13-91\",25.5,120,20,12.5,1.6,\"#commute #indoor climb:100m\"\r\n"
      "broken\r\n"
      "\"12.6.91\",25.5,140,20,12.5,1.6,\"bike:gravel climb:328ft\"\r\n";
  host.memory.files["bikes/BIKE.91"] = "\"1991-07-01\",30,50,50,25,2,\"#Commute long\"\r\n";
  return host;
}

TEST(RideSet, EveryFileInTurnWithBikesClimbingAndLines) {
  MemoryCommandHost host = two_bikes();
  SelectionReading reading;
  const auto seen = read_all(host, {{"RideInfo.dat", "bikes/BIKE.91"}, {}, {}, {}}, reading);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].bike, "RideInfo.dat");
  EXPECT_EQ(seen[1].climb, 100.0);
  EXPECT_EQ(seen[2].line, 4u);
  EXPECT_EQ(seen[2].bike, "gravel");
  EXPECT_EQ(seen[2].date, "1991-12-06");  // month first, by default
  EXPECT_NEAR(seen[2].climb, 328 * 0.3048, 1e-9);
  EXPECT_EQ(seen[3].file, "bikes/BIKE.91");
  EXPECT_EQ(seen[3].bike, "BIKE.91");
  EXPECT_EQ(reading.rides, 4u);
  EXPECT_EQ(reading.damaged, 1u);
  EXPECT_FALSE(reading.ok());
  EXPECT_NE(host.errors.find("velotrak: RideInfo.dat: line 3: "), std::string::npos) << host.errors;
  // The dates run from the earliest to the latest ride, not from the first to the last one read:
  // December 6 comes from the first file.
  EXPECT_EQ(selection_head({{"RideInfo.dat", "bikes/BIKE.91"}, {}, {}, {}}, reading),
            "4 rides of RideInfo.dat and bikes/BIKE.91, 1991-06-12 to 1991-12-06");
}

TEST(RideSet, TagsAndDatesChooseTheRides) {
  MemoryCommandHost host = two_bikes();
  SelectionReading reading;
  RiderSettings day_first;
  day_first.date_order = DateOrder::day_first;
  RideSelection selection{{"RideInfo.dat", "bikes/BIKE.91"}, {"commute"}, {"#indoor"}, {}};
  auto seen = read_all(host, selection, reading, day_first);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].line, 1u);
  EXPECT_EQ(seen[1].file, "bikes/BIKE.91");
  EXPECT_EQ(selection_head(selection, reading),
            "2 rides of RideInfo.dat and bikes/BIKE.91, with #commute, without #indoor, "
            "1991-07-01 to 1991-12-06");  // 6-12-91 read day first

  selection = {{"RideInfo.dat"}, {"bike:GRAVEL"}, {}, {}};
  seen = read_all(host, selection, reading, day_first);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].date, "1991-06-12");

  // The first day of the range is included: June 13 is in, June 12 is not. The heading then shows
  // the limits asked for, although the only ride is on June 13.
  selection = {{"RideInfo.dat"}, {}, {}, {CalendarDate{1991, 6, 13}, CalendarDate{1991, 6, 30}}};
  seen = read_all(host, selection, reading);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(selection_head(selection, reading), "1 ride of RideInfo.dat, 1991-06-13 to 1991-06-30");
}

TEST(RideSet, AMissingFileIsNamedAndTheOthersAreRead) {
  MemoryCommandHost host = two_bikes();
  SelectionReading reading;
  const auto seen = read_all(host, {{"NONE.DAT", "bikes/BIKE.91", "A", "B"}, {}, {}, {}}, reading);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(reading.failed_files, 3u);
  EXPECT_EQ(reading.opened_files, 1u);
  EXPECT_NE(host.errors.find("velotrak: NONE.DAT: No such file"), std::string::npos);
  // The heading names the files asked for, including the three that failed.
  EXPECT_EQ(selection_head({{"NONE.DAT", "bikes/BIKE.91", "A", "B"}, {}, {}, {}}, reading),
            "1 ride of NONE.DAT, bikes/BIKE.91, A and B, 1991-07-01 to 1991-07-01");
}

TEST(RideSet, WhatATagFilterMayBe) {
  for (const char* good : {"commute", "#commute", "bike:gravel", "Bike:Road-1"}) {
    EXPECT_TRUE(is_tag_filter(good)) << good;
  }
  // A name may not be empty, begin with a digit or hold a space, and # does not go together with
  // bike:.
  for (const char* bad : {"", "#", "1st", "bike:", "#bike:road", "a b", "bike:a b", ":x"}) {
    EXPECT_FALSE(is_tag_filter(bad)) << bad;
  }
}

}  // namespace
}  // namespace velotrak
