// The subcommands' read loop over an in-memory host: the rides before a
// failure are handed on, and the message names the line where the ride that
// failed began.
#include "tools/ride_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "failure.h"
#include "tools/memory_command_host.h"
#include "tools/reports/export_command.h"
#include "tools/reports/stats_command.h"

namespace velotrak {
namespace {

constexpr const char* kTwoRides =
    "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"\r\n"
    "\"6-13-91\",30,1254.5,20,15,1.333333,\"Windy\"\r\n";

struct Read {
  std::vector<std::string> comments;
  std::string damaged;
  RideReading reading;
};

Read read(const std::string& bytes) {
  MemoryFiles files;
  files.files["R.DAT"] = bytes;
  Read result;
  result.reading = read_rides(
      files, "R.DAT", [&](const RideRecord& ride) { result.comments.push_back(ride.comments); },
      [&](std::string_view line) { result.damaged += line; });
  return result;
}

TEST(ReadRides, HandsOnEveryRide) {
  const Read result = read(kTwoRides);
  EXPECT_TRUE(result.reading.ok());
  EXPECT_EQ(result.comments, (std::vector<std::string>{"Sunny", "Windy"}));
  EXPECT_EQ(result.damaged, "");
}

// A ride per line: a line cut in half costs that line only, wherever it
// stands, and every damaged line is named by its own number.
TEST(ReadRides, EveryDamagedLineIsNamedAndTheOtherRidesStillRead) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> comments;
    std::string damaged;
    // clang-format off
  } cases[] = {
      {"a line cut in the middle",
       "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"\r\n"
       "\"6-13-91\",30,1254.5,20\r\n"
       "15,1.333333,\"Windy\"\r\n"
       "\"6-14-91\",20,1270,10,10,1,\"Calm\"\r\n",
       {"Sunny", "Calm"},
       "velotrak: R.DAT: line 2: ends after the distance: 4 of the 7 fields\n"
       "velotrak: R.DAT: line 3: ends after the odometer: 3 of the 7 fields\n"},
      // A ride appended after a cut last line (A puts a line end first).
      {"a cut last line and a ride after it",
       std::string(kTwoRides) + "\"6-14-91\",1,2\r\n\"6-15-91\",20,1270,10,10,1,\"After\"\r\n",
       {"Sunny", "Windy", "After"},
       "velotrak: R.DAT: line 3: ends after the odometer: 3 of the 7 fields\n"},
      {"a cut last line", std::string(kTwoRides) + "\"6-14-91\",1,2", {"Sunny", "Windy"},
       "velotrak: R.DAT: line 3: ends after the odometer: 3 of the 7 fields\n"},
      {"a number out of range", std::string(kTwoRides) + "\"6-14-91\",1E+39,1,2,3,4,\"\"\r\n",
       {"Sunny", "Windy"}, "velotrak: R.DAT: line 3: the maximum speed '1E+39' is too large for a number\n"},
      {"a line of eight fields", "\"a\",1,2,3,4,5,\"b\",\"c\"\r\n" + std::string(kTwoRides),
       {"Sunny", "Windy"}, "velotrak: R.DAT: line 1: text after the seventh field\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    const Read result = read(c.bytes);
    EXPECT_FALSE(result.reading.failure) << c.name;
    EXPECT_EQ(result.reading.damaged,
              static_cast<std::uint64_t>(std::count(c.damaged.begin(), c.damaged.end(), '\n')))
        << c.name;
    EXPECT_EQ(result.comments, c.comments) << c.name;
    EXPECT_EQ(result.damaged, c.damaged) << c.name;
  }
}

TEST(ReadRides, TheDataEndsAtTheEndByteAndARestOfZeros) {
  using namespace std::string_literals;
  EXPECT_TRUE(read(kTwoRides + "\x1a"
                               "\r\n \0\x1a\r\n"s)
                  .reading.ok());
  EXPECT_TRUE(read(kTwoRides + "\0\0\0\0"s).reading.ok());
  // Lines after the mark are data no one reads: named, and the reading
  // fails, though the rides before it are still handed on.
  const Read joined = read(std::string(kTwoRides) + "\x1a" + kTwoRides + "\x1a" + "garbage,\r\n"s);
  EXPECT_FALSE(joined.reading.ok());
  EXPECT_EQ(joined.comments.size(), 2u);
  EXPECT_EQ(joined.damaged,
            "velotrak: R.DAT: line 3: an end-of-data mark (0x1A): the 3 lines after it are not "
            "read\n");
  // 0x00 bytes inside a line are passed over, as the program's reader does.
  const Read zeros = read(
      "\"6-1\0"
      "2-91\",1,2,3,4,5,\"a\0\"\r\n"s);
  EXPECT_TRUE(zeros.reading.ok()) << zeros.damaged;
  EXPECT_EQ(zeros.comments, (std::vector<std::string>{"a"}));
}

TEST(ReadRides, AMissingFileFailsAtTheOpen) {
  MemoryFiles files;
  const RideReading reading = read_rides(
      files, "NONE.DAT", [](const RideRecord&) {}, [](std::string_view) {});
  ASSERT_TRUE(reading.failure);
  EXPECT_TRUE(reading.failure->at_open);
  EXPECT_EQ(reading.failure->message, "velotrak: NONE.DAT: No such file\n");
}

StatsOptions stats_of(std::string file, StatsFormat format) {
  StatsOptions options;
  options.format = format;
  options.selection.files = {std::move(file)};
  return options;
}

ExportOptions export_of(std::string file, ExportFormat format) {
  ExportOptions options;
  options.format = format;
  options.selection.files = {std::move(file)};
  return options;
}

// A missing file gives no document at all; a damaged one the document of
// every ride on a good line, and each damaged line named.
TEST(RunExport, MissingFileWritesNothingDamagedFileACompleteDocument) {
  MemoryCommandHost host;
  EXPECT_EQ(run_export(export_of("NONE.DAT", ExportFormat::json), host), 1);
  EXPECT_EQ(host.output, "");
  EXPECT_EQ(host.errors, "velotrak: NONE.DAT: No such file\n");

  MemoryCommandHost damaged;
  damaged.memory.files["R.DAT"] =
      "\"6-14-91\",1,2\r\n" + std::string(kTwoRides) + "\"6-14-91\",1,2";
  EXPECT_EQ(run_export(export_of("R.DAT", ExportFormat::csv), damaged), 1);
  EXPECT_EQ(damaged.output,
            "date,max_speed,odometer,trip_distance,average_speed,total_time,comments,iso_date\r\n"
            "6-12-91,25.5,1234.5,20.25,12.5,1.5,Sunny,1991-06-12\r\n"
            "6-13-91,30,1254.5,20,15,1.333333,Windy,1991-06-13\r\n");
  EXPECT_EQ(damaged.errors,
            "velotrak: R.DAT: line 1: ends after the odometer: 3 of the 7 fields\n"
            "velotrak: R.DAT: line 4: ends after the odometer: 3 of the 7 fields\n");
}

TEST(RunStats, ADamagedLineIsNamedAndTheOtherRidesCounted) {
  MemoryCommandHost host;
  host.memory.files["R.DAT"] = "\"6-14-91\",1,2\r\n" + std::string(kTwoRides);
  EXPECT_EQ(run_stats(stats_of("R.DAT", StatsFormat::csv), host), 1);
  EXPECT_EQ(host.output,
            "period,rides,distance,time,average_speed,max_speed,climb\r\n"
            "1991-06,2,40.25,2.83,14.21,30,\r\n"
            "total,2,40.25,2.83,14.21,30,\r\n");
  EXPECT_EQ(host.errors, "velotrak: R.DAT: line 1: ends after the odometer: 3 of the 7 fields\n");
}

// A write to standard output that fails ends the subcommand with that
// failure; it is never taken for a damaged data file, nor written over.
TEST(RunStatsAndExport, AFailedWriteOfTheOutputEndsTheRun) {
  std::string rides;
  for (int i = 0; i < 4000; ++i) rides += kTwoRides;  // more than one piece of output
  for (const bool stats : {true, false}) {
    MemoryCommandHost host;
    host.memory.files["R.DAT"] = rides;
    host.output_full = true;
    const std::optional<FatalError> error = fatal_error_raised_by([&] {
      if (stats) {
        run_stats(stats_of("R.DAT", StatsFormat::text), host);
      } else {
        run_export(export_of("R.DAT", ExportFormat::csv), host);
      }
    });
    ASSERT_TRUE(error) << (stats ? "stats" : "export");
    EXPECT_EQ(error->code(), ErrorCode::DiskFull);
    EXPECT_EQ(error->host_reason(), "standard output: No space left on device");
    EXPECT_EQ(host.errors, "") << (stats ? "stats" : "export");
  }
}

TEST(RunStats, TheReportWidthIsColumnsElseTheTerminalElse80) {
  MemoryCommandHost host;
  host.memory.files["R.DAT"] = kTwoRides;
  host.utf8 = false;
  const StatsOptions options = stats_of("R.DAT", StatsFormat::text);
  auto widest_line = [](const std::string& text) {
    std::size_t widest = 0, start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      widest = std::max(widest, end - start);
    }
    return widest;
  };
  ASSERT_EQ(run_stats(options, host), 0) << host.errors;
  const std::size_t at_80 = widest_line(host.output);
  host.output.clear();
  host.columns = 120;
  run_stats(options, host);
  const std::size_t at_terminal = widest_line(host.output);
  host.output.clear();
  host.settings["COLUMNS"] = "50";
  run_stats(options, host);
  const std::size_t at_columns = widest_line(host.output);
  // The chart fills the width it is given.
  EXPECT_LT(at_columns, at_80);
  EXPECT_LT(at_80, at_terminal);
  EXPECT_LE(at_terminal, 120u);
}

}  // namespace
}  // namespace velotrak
