// The subcommands through the real program: stats and export read a data
// file (matched as the program matches names) and never write it. Their
// failures name the file, the line and the reason on standard error. (The
// import has tests of its own, import_test.cpp.)

#include <algorithm>
#include <filesystem>

#include "harness/velotrak_screens.h"
#include "tools/recordings/track_files.h"

namespace velotrak::e2e {
namespace {

namespace fs = std::filesystem;

// Three rides in two months, and one whose date cannot be read.
const std::string kRides =
    "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"\r\n"
    "\"06/30/1991\",30,1300,40.5,15,2.7,\"Windy, cold\"\r\n"
    "\"1991-07-02\",20,1310,10,10,1,\"Caf\x82\"\r\n"
    "\"someday\",10,1320,4.25,8.5,.5,\"\"\r\n";

HeadlessResult velotrak(const ScratchDir& dir, std::vector<std::string> args,
                        Environment env = Environment()) {
  args.insert(args.begin(), velotrak_binary());
  return run_headless(dir, "", env, std::move(args));
}

// Every file of the directory with its bytes.
std::map<std::string, std::string> contents(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    files[entry.path().filename().string()] =
        dir.read_file(entry.path().filename().string()).value_or("<unreadable>");
  }
  return files;
}

TEST(Stats, CsvOfAFixtureWithKnownTotals) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kRides);
  const auto before = contents(dir);
  const HeadlessResult result = velotrak(dir, {"stats", "--format", "csv"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(result.out,
            "period,rides,distance,time,average_speed,max_speed\r\n"
            "1991-06,2,60.75,4.20,14.46,30\r\n"
            "1991-07,1,10.00,1.00,10.00,20\r\n"
            "total,4,75.00,5.70,13.16,30\r\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(contents(dir), before) << "stats wrote to the directory";
}

TEST(Stats, JsonByYearNamesTheFileAndTheUndatedRides) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kRides);
  // The name is matched without regard to letter case.
  const HeadlessResult result = velotrak(dir, {"stats", "--by", "year", "--format", "json", "rideinfo.DAT"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  for (const char* part :
       {"\"file\": \"rideinfo.DAT\"", "\"rides\": 4", "\"distance\": 75.00", "\"undated\": 1",
        "{\"period\": \"1991\", \"rides\": 3, \"distance\": 70.75"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
  }
}

TEST(Stats, TextChartFitsTheWidthOfColumns) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kRides);
  for (int width : {40, 100}) {
    Environment env;
    env.set("COLUMNS", std::to_string(width));
    const HeadlessResult result = velotrak(dir, {"stats"}, env);
    ASSERT_TRUE(result.status);
    EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
    const std::size_t chart = result.out.find("Distance per month");
    ASSERT_NE(chart, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << "an escape sequence into a pipe";
    // The longest bar (June) reaches the right edge, in UTF-8 eighth blocks.
    const std::size_t june = result.out.find("1991-06 ", chart);
    ASSERT_NE(june, std::string::npos);
    const std::string line = result.out.substr(june, result.out.find('\n', june) - june);
    std::size_t cells = 0;
    for (unsigned char c : line) cells += (c & 0xC0) != 0x80;
    EXPECT_EQ(cells, static_cast<std::size_t>(width)) << line;
    EXPECT_NE(line.find("\u2588"), std::string::npos) << line;
  }
}

// A ride per line: a line cut in half in the middle of the file costs that
// line only; every damaged line is named, the other rides still counted,
// and the status is 1.
TEST(Stats, ACutLineInTheMiddleIsNamedAndTheOtherRidesCounted) {
  ScratchDir dir;
  std::string rides = kRides;
  // The second ride cut in two lines.
  rides.replace(rides.find("40.5,15"), 7, "40.5\r\n15");
  dir.write_file("RideInfo.dat", rides + "\"7-4-91\",1,2\r\n");
  const HeadlessResult result = velotrak(dir, {"stats", "--format", "csv"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  EXPECT_EQ(result.out,
            "period,rides,distance,time,average_speed,max_speed\r\n"
            "1991-06,1,20.25,1.50,13.50,25.5\r\n"
            "1991-07,1,10.00,1.00,10.00,20\r\n"
            "total,3,34.50,3.00,11.50,25.5\r\n");
  EXPECT_EQ(result.err,
            "velotrak: RideInfo.dat: line 2: ends after the distance: 4 of the 7 fields\n"
            "velotrak: RideInfo.dat: line 3: ends after the distance: 4 of the 7 fields\n"
            "velotrak: RideInfo.dat: line 6: ends after the odometer: 3 of the 7 fields\n");
}

TEST(Subcommands, MissingFileIsNamed) {
  for (const char* command : {"stats", "export"}) {
    ScratchDir dir;
    const HeadlessResult result = velotrak(dir, {command, "nofile.dat"});
    ASSERT_TRUE(result.status);
    EXPECT_EQ(*result.status, ExitStatus::exit_code(1)) << command;
    EXPECT_EQ(result.out, "") << command;
    EXPECT_EQ(result.err, "velotrak: nofile.dat: No such file\n") << command;
    EXPECT_TRUE(fs::is_empty(dir.path())) << command << " created a file";
  }
}

TEST(Export, CsvTextsInUtf8AndQuotedWhereNeeded) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kRides);
  const HeadlessResult result = velotrak(dir, {"export"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(result.out,
            "date,max_speed,odometer,trip_distance,average_speed,total_time,comments,iso_date\r\n"
            "6-12-91,25.5,1234.5,20.25,12.5,1.5,Sunny,1991-06-12\r\n"
            "06/30/1991,30,1300,40.5,15,2.7,\"Windy, cold\",1991-06-30\r\n"
            "1991-07-02,20,1310,10,10,1,Caf\u00e9,1991-07-02\r\n"
            "someday,10,1320,4.25,8.5,0.5,,\r\n");
}

// A ride added after a cut last line is exported with the others.
TEST(Export, JsonOfADamagedFileIsStillADocument) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat",
                 "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"\r\n\"x\",1\r\n"
                 "\"6-13-91\",20,1254.5,20,15,1.333333,\"After\"\r\n");
  const HeadlessResult result = velotrak(dir, {"export", "--format", "json"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  EXPECT_EQ(result.out,
            "[\n  {\"date\": \"6-12-91\", \"max_speed\": 25.5, \"odometer\": 1234.5, "
            "\"trip_distance\": 20.25, \"average_speed\": 12.5, \"total_time\": 1.5, "
            "\"comments\": \"Sunny\", \"iso_date\": \"1991-06-12\"},\n"
            "  {\"date\": \"6-13-91\", \"max_speed\": 20, \"odometer\": 1254.5, "
            "\"trip_distance\": 20, \"average_speed\": 15, \"total_time\": 1.333333, "
            "\"comments\": \"After\", \"iso_date\": \"1991-06-13\"}\n]\n");
  EXPECT_EQ(result.err, "velotrak: RideInfo.dat: line 2: ends after the maximum speed: 2 of the 7 fields\n");
}

// A recording of ten minutes at 10 m/s, for the subcommands that import.
std::string ride_gpx(const std::string& name) {
  return velotrak::testing::gpx_of(velotrak::testing::Route().ride(600, 10.0), name);
}

Environment utc() {
  Environment env;
  env.set("TZ", "UTC");
  return env;
}

// ------------------------------------------------- stats over a range of dates

TEST(Stats, AYearOrARangeOfDatesWithItsEmptyPeriods) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kRides + "\"1-3-93\",12,1400,30,15,2,\"\"\r\n");
  const struct {
    std::vector<std::string> args;
    std::string csv;
  } cases[] = {
      // The undated ride and 1993 are outside; every month of 1991 is there.
      {{"--year", "1991", "--by", "month"},
       "period,rides,distance,time,average_speed,max_speed\r\n"
       "1991-01,0,0.00,0.00,,\r\n1991-02,0,0.00,0.00,,\r\n1991-03,0,0.00,0.00,,\r\n"
       "1991-04,0,0.00,0.00,,\r\n1991-05,0,0.00,0.00,,\r\n"
       "1991-06,2,60.75,4.20,14.46,30\r\n1991-07,1,10.00,1.00,10.00,20\r\n"
       "1991-08,0,0.00,0.00,,\r\n1991-09,0,0.00,0.00,,\r\n1991-10,0,0.00,0.00,,\r\n"
       "1991-11,0,0.00,0.00,,\r\n1991-12,0,0.00,0.00,,\r\n"
       "total,3,70.75,5.20,13.61,30\r\n"},
      // Without a range the years between the rides are there with 0.
      {{"--by", "year"},
       "period,rides,distance,time,average_speed,max_speed\r\n"
       "1991,3,70.75,5.20,13.61,30\r\n1992,0,0.00,0.00,,\r\n1993,1,30.00,2.00,15.00,12\r\n"
       "total,5,105.00,7.70,13.64,30\r\n"},
      {{"--from", "6/30/1991", "--to", "1993-01-02", "--by", "year"},
       "period,rides,distance,time,average_speed,max_speed\r\n"
       "1991,2,50.50,3.70,13.65,30\r\n1992,0,0.00,0.00,,\r\n1993,0,0.00,0.00,,\r\n"
       "total,2,50.50,3.70,13.65,30\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"stats", "--format", "csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const HeadlessResult result = velotrak(dir, args);
    ASSERT_TRUE(result.status);
    EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
    EXPECT_EQ(result.out, c.csv) << c.args[1];
  }
  // The text names the dates, in the one form, and leaves out the undated.
  const HeadlessResult text = velotrak(dir, {"stats", "--year", "1991"});
  EXPECT_NE(text.out.find("Dates:          1991-01-01 to 1991-12-31\n"), std::string::npos)
      << text.out;
  EXPECT_EQ(text.out.find("Undated"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("First date:     1991-06-12\nLast date:      1991-07-02\n"),
            std::string::npos)
      << text.out;
  const HeadlessResult refused = velotrak(dir, {"stats", "--from", "1991-13-01"});
  EXPECT_EQ(refused.status, ExitStatus::exit_code(2));
  EXPECT_EQ(refused.err,
            "velotrak: invalid value '1991-13-01' for '--from'\n"
            "Try 'velotrak --help' for more information.\n");
}

// ------------------------------------------- standard output that fails

// Each subcommand, its standard output a full device or closed: the
// failure named and status 1, never a truncated output taken for success.
TEST(Subcommands, AFullOrClosedStandardOutputIsAFailure) {
  const struct {
    const char* redirect;
    const char* reason;
  } outputs[] = {
      {"> /dev/full", "No space left on device"},
      {">&-", "Bad file descriptor"},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"stats"}, {"stats", "--format", "json"}, {"export"}, {"export", "--format", "json"},
      {"check"}, {"import", "--dry-run", "ride.gpx"}, {"import", "ride.gpx"}, {"edit"},
      {"help"}, {"help", "edit"}, {"--help"}, {"--version"}, {"stats", "--help"},
  };
  for (const auto& output : outputs) {
    for (const std::vector<std::string>& command : commands) {
      ScratchDir dir;
      dir.write_file("RideInfo.dat", kRides);
      dir.write_file("ride.gpx", ride_gpx("Morning"));
      dir.write_file("editor.sh", "#!/bin/sh\nsed -i 's/Sunny/Windy/' \"$1\"\n");
      std::filesystem::permissions(dir / "editor.sh", std::filesystem::perms::owner_all);
      Environment env = utc();
      env.set("EDITOR", (dir / "editor.sh").string());
      env.set("TMPDIR", dir.path().string());
      std::vector<std::string> args = {"/bin/sh", "-c",
                                       std::string("exec \"$0\" \"$@\" ") + output.redirect,
                                       velotrak_binary()};
      args.insert(args.end(), command.begin(), command.end());
      const HeadlessResult result = run_headless(dir, "", env, args);
      ASSERT_TRUE(result.status);
      EXPECT_EQ(*result.status, ExitStatus::exit_code(1)) << command[0] << " " << output.redirect;
      EXPECT_EQ(result.err, std::string("velotrak: standard output: ") + output.reason + "\n")
          << command[0] << " " << output.redirect;
      // No data file took the closed output's place: what the import adds
      // is the ride's line and nothing of its report.
      const std::string data = dir.read_file("RideInfo.dat").value_or("");
      if (command[0] == "import" && command[1] == "ride.gpx") {
        EXPECT_EQ(data.substr(0, kRides.size()), kRides);
        EXPECT_EQ(data.find("added"), std::string::npos) << data;
        EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 5) << data;
      } else if (command[0] != "edit") {
        EXPECT_EQ(data, kRides) << command[0] << " " << output.redirect;
      }
    }
  }
}

// A file size limit during an import is a full disk: the record that did
// not fit is cut back, the ride named as not added, the summary still
// written, status 1. (The old rides make the file long enough for the
// report to fit under the same limit.)
TEST(Import, AFileSizeLimitIsDiskFullAndLeavesNoHalfRide) {
  ScratchDir dir;
  std::string old;
  for (int i = 1; i <= 8; ++i) {
    old += "\"6-" + std::to_string(i) + "-26\",30," + std::to_string(1000 + 20 * i) +
           ",20,15,1.5,\"Old\"\r\n";
  }
  dir.write_file("RideInfo.dat", old);
  dir.write_file("ride.gpx", ride_gpx("Morning ride"));
  const HeadlessResult result =
      run_headless(dir, "", utc(),
                   {"/usr/bin/prlimit", "--fsize=" + std::to_string(old.size() + 20),
                    velotrak_binary(), "import", "ride.gpx"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1)) << result.err;
  EXPECT_EQ(result.out, "ride.gpx: not added (File too large)\n0 added, 0 skipped, 1 failed\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.read_file("RideInfo.dat"), old);
}

}  // namespace
}  // namespace velotrak::e2e
