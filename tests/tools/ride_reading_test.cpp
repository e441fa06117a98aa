// The subcommands' read loop over an in-memory host: the rides before a
// failure are handed on, and the message names the line where the ride that
// failed began.
#include "tools/ride_reading.h"

#include <gtest/gtest.h>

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

TEST(ReadRides, HandsOnEveryRide) {
  MemoryFiles files;
  files.files["R.DAT"] = kTwoRides;
  std::vector<std::string> comments;
  const auto failure =
      read_rides(files, "R.DAT", [&](const RideRecord& ride) { comments.push_back(ride.comments); });
  EXPECT_FALSE(failure);
  EXPECT_EQ(comments, (std::vector<std::string>{"Sunny", "Windy"}));
}

TEST(ReadRides, ADamagedRideIsNamedByTheLineItBeganOn) {
  MemoryFiles files;
  files.files["R.DAT"] = std::string(kTwoRides) + "\"6-14-91\",1E+39,1,2,3,4,\"\"\r\n";
  int rides = 0;
  const auto failure = read_rides(files, "R.DAT", [&](const RideRecord&) { ++rides; });
  ASSERT_TRUE(failure);
  EXPECT_FALSE(failure->at_open);
  EXPECT_EQ(rides, 2);
  EXPECT_EQ(failure->message, "velotrak: R.DAT: line 3: Overflow\n");
}

TEST(ReadRides, AMissingFileFailsAtTheOpen) {
  MemoryFiles files;
  const auto failure = read_rides(files, "NONE.DAT", [](const RideRecord&) {});
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->at_open);
  EXPECT_EQ(failure->message, "velotrak: NONE.DAT: No such file\n");
}

// A missing file gives no document at all; a damaged one the document of
// the rides before the damage, then the failure.
TEST(RunExport, MissingFileWritesNothingDamagedFileACompleteDocument) {
  MemoryCommandHost host;
  EXPECT_EQ(run_export(ExportOptions{ExportFormat::json, "NONE.DAT"}, host), 1);
  EXPECT_EQ(host.output, "");
  EXPECT_EQ(host.errors, "velotrak: NONE.DAT: No such file\n");

  MemoryCommandHost damaged;
  damaged.memory.files["R.DAT"] = std::string(kTwoRides) + "\"6-14-91\",1,2";
  EXPECT_EQ(run_export(ExportOptions{ExportFormat::csv, "R.DAT"}, damaged), 1);
  EXPECT_EQ(damaged.output,
            "date,max_speed,odometer,trip_distance,average_speed,total_time,comments,iso_date\r\n"
            "6-12-91,25.5,1234.5,20.25,12.5,1.5,Sunny,1991-06-12\r\n"
            "6-13-91,30,1254.5,20,15,1.333333,Windy,1991-06-13\r\n");
  EXPECT_EQ(damaged.errors, "velotrak: R.DAT: line 3: Input past end of file\n");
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
        run_stats(StatsOptions{PeriodKind::month, StatsFormat::text, "R.DAT", {}}, host);
      } else {
        run_export(ExportOptions{ExportFormat::csv, "R.DAT"}, host);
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
  const StatsOptions options{PeriodKind::month, StatsFormat::text, "R.DAT", {}};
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
