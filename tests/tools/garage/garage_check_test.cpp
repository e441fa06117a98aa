/*
 * Runs check on a log and compares what it adds about the garage file beside it. Errors and
 * warnings of the garage carry its line numbers and end in a summary of their own after the log's.
 * Errors there make the status 1 although the log itself is without findings.
 */
#include "tools/garage/garage_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/logbook/check_command.h"
#include "tools/memory_command_host.h"

namespace velotrak {
namespace {

void fixture(MemoryCommandHost& host) {
  host.memory.files["RideInfo.dat"] =
      "\"3-1-2026\",40,100,3120,31.2,100,\"bike:gravel\"\r\n"
      "\"3-2-2026\",30,100,20,20,1,\"ride\"\r\n";
  host.memory.files["BIKE.91"] = "\"3-1-2026\",30,100,2750,20,100,\"ride\"\r\n";
  host.memory.files["Garage.txt"] =
      "# bikes\n"
      "2026-03-01 gravel chain every 3000 km\n"    // over
      "2026-03-01 BIKE.91 chain every 3,000 km\n"  // due
      "2026-03-01 RideInfo.dat chain every 3000 km\n"
      "2026-07-03 BIKE.91 service every 6 months\n"  // over by a day
      "2026-03-01 tandem chain\n"
      "2027-01-05 BIKE.91 bell\n"
      "2026-03-01 BIKE.91 chain every 3 parsecs\n";
}

TEST(GarageCheck, CheckNamesTheGaragesErrorsAndThePartsDueOrOver) {
  MemoryCommandHost host;
  fixture(host);
  EXPECT_EQ(run_check(CheckOptions{"RideInfo.dat"}, host), 1);
  EXPECT_EQ(host.errors, "");
  EXPECT_EQ(host.output,
            "2 rides, 0 errors, 0 warnings\n"
            "Garage.txt:2: warning: gravel chain: 3,120 km since 2026-03-01, due at 3,000 km\n"
            "Garage.txt:3: warning: BIKE.91 chain: 2,750 km since 2026-03-01, due at 3,000 km\n"
            "Garage.txt:5: warning: BIKE.91 service: since 2026-07-03, due on 2027-01-03\n"
            "Garage.txt:6: error: the bike 'tandem' names no data file and no bike: tag\n"
            "Garage.txt:7: error: the date 2027-01-05 is after today\n"
            "Garage.txt:8: error: unknown unit 'parsecs' (km, mi, h, days, weeks, months, years)\n"
            "Garage.txt: 6 entries, 3 errors, 3 warnings\n");
}

TEST(GarageCheck, AGarageWithoutFindingsLeavesTheStatusToTheLog) {
  MemoryCommandHost host;
  fixture(host);
  // 3120 km is below 4500, where a 5000 km interval becomes due.
  host.memory.files["Garage.txt"] = "2026-03-01 gravel chain every 5000 km\n";
  EXPECT_EQ(run_check(CheckOptions{"RideInfo.dat"}, host), 0);
  EXPECT_EQ(host.output,
            "2 rides, 0 errors, 0 warnings\nGarage.txt: 1 entry, 0 errors, 0 warnings\n");
  host.memory.files.erase("Garage.txt");
  host.output.clear();
  EXPECT_EQ(run_check(CheckOptions{"RideInfo.dat"}, host), 0);
  EXPECT_EQ(host.output, "2 rides, 0 errors, 0 warnings\n");
}

}  // namespace
}  // namespace velotrak
