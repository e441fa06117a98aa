/*
 * Runs the records command in memory on small logs and compares its report, as text and as JSON,
 * with figures that can be worked out by hand. A host carries the date, settings and files in, and
 * the output and errors out, so each test prepares one, runs the command line on it and then reads
 * it. The rides are laid out so that streaks cross a year's end and close contests have one clear
 * winner.
 */
#include "tools/reports/records_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/reports/generated_log.h"
#include "tools/reports/run_command_line.h"

namespace velotrak {
namespace {

// The command's name goes in front of the arguments, since run_command_line is given the whole
// command line. The result is the exit status.
int records(MemoryCommandHost& host, std::vector<std::string_view> args) {
  args.insert(args.begin(), "records");
  return run_command_line<records_options, run_records>(host, args);
}

// Figures are whole numbers as the report's output shows: distance and speeds in tenths (1105 is
// 110.50 km, 523 is 52.3 km/h), time in hundredths of an hour (612 is 6.12 hours, printed 6:07).
MadeRide ride(CalendarDate date, int distance, int time, int average, int max, int climb = -1) {
  return MadeRide{date, distance, time, average, max, climb, ""};
}

// Two bikes: the road bike's rides around a year's end and a leap day, the
// gravel bike's one long day in 2023.
MemoryCommandHost two_bikes() {
  MemoryCommandHost host;
  // The current streaks depend on this date. The last ride, on 29 February, was the day before, so
  // its streak of one day still counts as current.
  host.date = {2024, 3, 1};
  // The order matters: the reports name a ride by its line, so a ride put in between shifts the
  // expected line numbers.
  host.memory.files["RideInfo.dat"] =
      log_text({ride({2023, 12, 30}, 50, 50, 100, 200), ride({2023, 12, 31}, 210, 100, 210, 350),
                ride({2024, 1, 1}, 100, 40, 250, 300), ride({2024, 1, 1}, 250, 120, 208, 400, 1200),
                ride({2024, 1, 2}, 30, 10, 300, 310), ride({2024, 1, 10}, 400, 350, 114, 330),
                ride({2024, 2, 29}, 600, 300, 200, 500, 900)});
  host.memory.files["GRAVEL"] = log_text({ride({2023, 6, 3}, 1105, 612, 181, 523)});
  return host;
}

TEST(RecordsCommand, TextNamesEachRecordWithItsLine) {
  MemoryCommandHost host = two_bikes();
  EXPECT_EQ(records(host, {"RideInfo.dat", "GRAVEL"}), 0) << host.errors;
  EXPECT_EQ(host.output,
            "8 rides of RideInfo.dat and GRAVEL, 2023-06-03 to 2024-02-29\n"
            "\n"
            "Record                  Figure                      Date            Ride\n"
            "Longest ride         110.50 km                2023-06-03        GRAVEL:1\n"
            "Longest in time           6:07                2023-06-03        GRAVEL:1\n"
            "Fastest average      21.0 km/h                2023-12-31  RideInfo.dat:2\n"
            "Highest max speed    52.3 km/h                2023-06-03        GRAVEL:1\n"
            "Most climbing           1200 m                2024-01-01  RideInfo.dat:4\n"
            "Biggest day          110.50 km                2023-06-03        GRAVEL:1\n"
            "Biggest week         110.50 km        week of 2023-05-29        GRAVEL:1\n"
            "Biggest month        110.50 km                   2023-06        GRAVEL:1\n"
            "Biggest year         138.00 km                      2024  RideInfo.dat:7\n"
            "Longest day streak      4 days  2023-12-30 to 2024-01-02  RideInfo.dat:1\n"
            "Current day streak       1 day                2024-02-29  RideInfo.dat:7\n"
            "Longest week streak    3 weeks  2023-12-25 to 2024-01-08  RideInfo.dat:1\n"
            "Current week streak     1 week                2024-02-26  RideInfo.dat:7\n"
            "\n"
            // Days of 110.5, 60, 40, 35, 21, 5 and 3 km; in miles 68.7, 37.3,
            // 24.9, 21.7, 13.0, 3.1 and 1.9.
            "Eddington number: 5 km; 1 more day of at least 6 km makes it 6\n"
            "                  5 mi; 1 more day of at least 6 mi makes it 6\n"
            "Ride: the record's ride; of the biggest day, week, month and year, its longest ride\n"
            "Fastest average of the rides of at least 20.00 km\n");
}

TEST(RecordsCommand, JsonForOneYearInMiles) {
  MemoryCommandHost host = two_bikes();
  host.settings["VELOTRAK_UNITS"] = "mi";
  // The year leaves out the gravel bike's only ride and the two of December, so five remain. With
  // miles set, a distance of 600 in the log is 60.0 miles, not a converted 60 km.
  EXPECT_EQ(records(host, {"--year", "2024", "--format", "json", "RideInfo.dat", "GRAVEL"}), 0);
  const auto json = nlohmann::json::parse(host.output);
  EXPECT_EQ(json["rides"], 5);
  EXPECT_EQ(json["units"]["distance"], "mi");
  // Comparing the whole object also fails on a key too many.
  EXPECT_EQ(json["records"]["longest_ride"], (nlohmann::json{{"value", 60.0},
                                                             {"date", "2024-02-29"},
                                                             {"file", "RideInfo.dat"},
                                                             {"line", 7},
                                                             {"place_of", "ride"}}));
  // The biggest year names its longest ride, the 60 of 29 February.
  EXPECT_EQ(json["records"]["biggest_year"]["line"], 7);
  EXPECT_EQ(json["records"]["biggest_year"]["place_of"], "longest_ride");
  // 1200 m in feet, the log's height unit.
  EXPECT_NEAR(json["records"]["most_climbing"]["value"].get<double>(), 3937.01, 0.005);
  // Of rides of 12 mi or more: the 25 (mi) ride of 2024-01-01.
  EXPECT_EQ(json["records"]["fastest_average"]["line"], 4);
  // The streak of four days is cut at the year's start.
  EXPECT_EQ(json["streaks"]["longest_days"]["length"], 2);  // 1 and 2 January
  EXPECT_EQ(json["streaks"]["current_weeks"]["from"], "2024-02-26");
  // Days of 60, 40, 35 and 3 miles: four reach 3, but only three reach 4. In km the shortest day
  // is 4.8, so four days reach 4.
  EXPECT_EQ(json["eddington"]["mi"], (nlohmann::json{{"number", 3}, {"days_for_next", 1}}));
  EXPECT_EQ(json["eddington"]["km"]["number"], 4);
  EXPECT_EQ(json["fastest_average_minimum"], 12.0);
}

TEST(RecordsCommand, NoRideAndAFileThatFails) {
  MemoryCommandHost host;
  host.memory.files["EMPTY"] = "";
  // One file that fails sets the status to 1, yet the report on the readable file is still
  // written, with dashes for records that no ride holds.
  EXPECT_EQ(records(host, {"EMPTY", "MISSING"}), 1);
  EXPECT_NE(host.errors.find("MISSING"), std::string::npos) << host.errors;
  EXPECT_NE(host.output.find("Longest ride               -"), std::string::npos) << host.output;
  EXPECT_NE(host.output.find("Eddington number: 0 km; 1 more day of at least 1 km makes it 1"),
            std::string::npos);
  MemoryCommandHost none;
  EXPECT_EQ(records(none, {"MISSING"}), 1);
  EXPECT_EQ(none.output, "");
  // A command line that is refused gives 2, apart from the 1 of a file that fails.
  EXPECT_EQ(records(none, {"--format", "csv"}), 2);
}

}  // namespace
}  // namespace velotrak
