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
            "period,rides,distance,time,average_speed,max_speed,climb\r\n"
            "1991-06,2,60.75,4.20,14.46,30,\r\n"
            "1991-07,1,10.00,1.00,10.00,20,\r\n"
            "total,4,75.00,5.70,13.16,30,\r\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(contents(dir), before) << "stats wrote to the directory";
}

TEST(Stats, JsonByYearNamesTheFileAndTheUndatedRides) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kRides);
  // The name is matched without regard to letter case.
  const HeadlessResult result =
      velotrak(dir, {"stats", "--by", "year", "--format", "json", "rideinfo.DAT"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  for (const char* part :
       {"\"files\": [\"rideinfo.DAT\"]", "\"rides\": 4", "\"distance\": 75.00", "\"undated\": 1",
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
    for (const char c : line) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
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
            "period,rides,distance,time,average_speed,max_speed,climb\r\n"
            "1991-06,1,20.25,1.50,13.50,25.5,\r\n"
            "1991-07,1,10.00,1.00,10.00,20,\r\n"
            "total,3,34.50,3.00,11.50,25.5,\r\n");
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
  EXPECT_EQ(result.err,
            "velotrak: RideInfo.dat: line 2: ends after the maximum speed: 2 of the 7 fields\n");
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
       "period,rides,distance,time,average_speed,max_speed,climb\r\n"
       "1991-01,0,0.00,0.00,,,\r\n1991-02,0,0.00,0.00,,,\r\n1991-03,0,0.00,0.00,,,\r\n"
       "1991-04,0,0.00,0.00,,,\r\n1991-05,0,0.00,0.00,,,\r\n"
       "1991-06,2,60.75,4.20,14.46,30,\r\n1991-07,1,10.00,1.00,10.00,20,\r\n"
       "1991-08,0,0.00,0.00,,,\r\n1991-09,0,0.00,0.00,,,\r\n1991-10,0,0.00,0.00,,,\r\n"
       "1991-11,0,0.00,0.00,,,\r\n1991-12,0,0.00,0.00,,,\r\n"
       "total,3,70.75,5.20,13.61,30,\r\n"},
      // Without a range the years between the rides are there with 0.
      {{"--by", "year"},
       "period,rides,distance,time,average_speed,max_speed,climb\r\n"
       "1991,3,70.75,5.20,13.61,30,\r\n1992,0,0.00,0.00,,,\r\n1993,1,30.00,2.00,15.00,12,\r\n"
       "total,5,105.00,7.70,13.64,30,\r\n"},
      {{"--from", "6/30/1991", "--to", "1993-01-02", "--by", "year"},
       "period,rides,distance,time,average_speed,max_speed,climb\r\n"
       "1991,2,50.50,3.70,13.65,30,\r\n1992,0,0.00,0.00,,,\r\n1993,0,0.00,0.00,,,\r\n"
       "total,2,50.50,3.70,13.65,30,\r\n"},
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
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
            "3 rides of RideInfo.dat, 1991-01-01 to 1991-12-31");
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
  // clang-format off
  const std::vector<std::vector<std::string>> commands = {
      {"stats"}, {"stats", "--format", "json"}, {"export"}, {"export", "--format", "json"},
      {"check"}, {"import", "--dry-run", "ride.gpx"}, {"import", "ride.gpx"}, {"edit"},
      {"help"}, {"help", "edit"}, {"--help"}, {"--version"}, {"stats", "--help"},
  };
  // clang-format on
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
      std::vector<std::string> args = {
          "/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + output.redirect, velotrak_binary()};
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

// ------------------------------------------- several files, bikes, tags

namespace several {

// The road bike's file (two rides on the gravel bike by their tag) and the
// commuter's file.
const std::string kRoad =
    "\"1-3-25\",40,1040,40,25,1.6,\"hills climb:650m\"\r\n"
    "\"1-10-25\",38,1100,60,24,2.5,\"bike:gravel climb:2133ft #commute\"\r\n"
    "\"2-1-25\",35,1130,30,20,1.5,\"#indoor trainer\"\r\n"
    "\"2-27-26\",42,1200,70,28,2.5,\"BIKE:Gravel\"\r\n";
const std::string kCommuter =
    "\"1-6-25\",30,510,10,20,.5,\"#commute\"\r\n"
    "\"1-7-25\",31,520,10,20,.5,\"#Commute #indoor\"\r\n";

// A scratch directory with both files.
struct TwoFiles : ScratchDir {
  TwoFiles() {
    write_file("RideInfo.dat", kRoad);
    write_file("BIKE.91", kCommuter);
  }
};

// The last line of a CSV report, its totals.
std::string total_line(const std::string& csv) {
  const std::size_t start = csv.rfind("total,");
  return start == std::string::npos ? "" : csv.substr(start);
}

TEST(Stats, ByBikeGivesARowPerBikeAndItsLastOdometer) {
  TwoFiles dir;
  Environment env;
  env.set("COLUMNS", "72");
  const HeadlessResult result =
      velotrak(dir, {"stats", "--by", "bike", "RideInfo.dat", "BIKE.91"}, env);
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  // The gravel bike is named by its tag in either case; 2133 ft are 650 m.
  EXPECT_EQ(result.out,
            "6 rides of RideInfo.dat and BIKE.91, 2025-01-03 to 2026-02-27\n"
            "\n"
            "Bike          Rides   Distance  Time  Avg speed  Max speed   Climb    Odometer\n"
            "RideInfo.dat      2   70.00 km  3:06  22.6 km/h  40.0 km/h   650 m  1130.00 km\n"
            "gravel            2  130.00 km  5:00  26.0 km/h  42.0 km/h   650 m  1200.00 km\n"
            "BIKE.91           2   20.00 km  1:00  20.0 km/h  31.0 km/h       -   520.00 km\n"
            "Total             6  220.00 km  9:06  24.2 km/h  42.0 km/h  1300 m\n"
            "\n"
            "Distance per bike\n"
            "RideInfo.dat  70.00 km \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
            "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
            "\u2588\u2588\u258d\n"
            "gravel       130.00 km \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
            "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
            "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
            "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\n"
            "BIKE.91       20.00 km \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u258c\n");
  EXPECT_EQ(result.err, "");
  const HeadlessResult csv =
      velotrak(dir, {"stats", "--by", "bike", "--format", "csv", "RideInfo.dat", "BIKE.91"});
  EXPECT_EQ(csv.out,
            "bike,rides,distance,time,average_speed,max_speed,climb,odometer\r\n"
            "RideInfo.dat,2,70.00,3.10,22.58,40,650,1130\r\n"
            "gravel,2,130.00,5.00,26.00,42,650,1200\r\n"
            "BIKE.91,2,20.00,1.00,20.00,31,,520\r\n"
            "total,6,220.00,9.10,24.18,42,1300,\r\n");
}

// The totals of several files are the sums of each file's, in every
// report and per bike.
TEST(Stats, TheTotalsOfSeveralFilesAreTheSumsOfEach) {
  TwoFiles dir;
  const auto csv = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"stats", "--format", "csv"});
    const HeadlessResult result = velotrak(dir, args);
    EXPECT_EQ(result.status, ExitStatus::exit_code(0)) << result.err;
    return total_line(result.out);
  };
  EXPECT_EQ(csv({"RideInfo.dat"}), "total,4,200.00,8.10,24.69,42,1300\r\n");
  EXPECT_EQ(csv({"BIKE.91"}), "total,2,20.00,1.00,20.00,31,\r\n");
  EXPECT_EQ(csv({"RideInfo.dat", "BIKE.91"}), "total,6,220.00,9.10,24.18,42,1300\r\n");
  EXPECT_EQ(csv({"--by", "bike", "BIKE.91", "RideInfo.dat"}),
            "total,6,220.00,9.10,24.18,42,1300,\r\n");
}

// A file named twice, by any name that is matched to it, is read once by
// every command that takes several files: its output is that of the file
// named once.
TEST(SeveralFiles, AFileNamedTwiceIsCountedOnce) {
  TwoFiles dir;
  for (const std::string command : {"stats", "export", "records", "calendar", "progress"}) {
    const HeadlessResult once = velotrak(dir, {command, "RideInfo.dat", "BIKE.91"});
    const HeadlessResult twice =
        velotrak(dir, {command, "RideInfo.dat", "BIKE.91", "rideinfo.dat", "./bike.91"});
    EXPECT_EQ(twice.status, once.status) << command << ": " << twice.err;
    EXPECT_EQ(twice.err, once.err) << command;
    EXPECT_EQ(twice.out, once.out) << command;
  }
  const HeadlessResult stats = velotrak(dir, {"stats", "RideInfo.dat", "RIDEINFO.DAT"});
  EXPECT_EQ(stats.status, ExitStatus::exit_code(0)) << stats.err;
  EXPECT_TRUE(stats.out.starts_with("4 rides of RideInfo.dat, ")) << stats.out;
}

// The words of a comment, in lower case, as the test's own filter reads
// tags: `#name` a flag, `name:value` a value.
bool has_word(const std::string& comment, const std::string& word) {
  std::string lower;
  for (const char c : comment)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t start = 0;
  while (start <= lower.size()) {
    const std::size_t end = std::min(lower.find(' ', start), lower.size());
    if (lower.substr(start, end - start) == word) return true;
    start = end + 1;
  }
  return false;
}

TEST(Export, TagsChooseTheRidesAsAFilterOfTheirWordsDoes) {
  TwoFiles dir;
  // Every ride's comment, with its file, in file order.
  std::vector<std::pair<std::string, std::string>> rides;
  for (const auto& [file, text] :
       {std::pair{"RideInfo.dat", kRoad}, std::pair{"BIKE.91", kCommuter}}) {
    for (std::size_t at = text.find(",\""); at != std::string::npos;
         at = text.find(",\"", at + 1)) {
      const std::size_t end = text.find('"', at + 2);
      rides.emplace_back(file, text.substr(at + 2, end - at - 2));
    }
  }
  ASSERT_EQ(rides.size(), 6u);
  const struct {
    std::vector<std::string> args;
    bool (*wanted)(const std::string& comment);
  } cases[] = {
      {{"--tag", "commute"}, [](const std::string& c) { return has_word(c, "#commute"); }},
      {{"--tag", "#commute", "--no-tag", "indoor"},
       [](const std::string& c) { return has_word(c, "#commute") && !has_word(c, "#indoor"); }},
      {{"--no-tag", "indoor", "--no-tag", "commute"},
       [](const std::string& c) { return !has_word(c, "#indoor") && !has_word(c, "#commute"); }},
      {{"--tag", "bike:GRAVEL"}, [](const std::string& c) { return has_word(c, "bike:gravel"); }},
      // Both tags, whatever their values.
      {{"--tag", "climb", "--tag", "bike"},
       [](const std::string& c) {
         return c.find("climb:") != std::string::npos && has_word(c, "bike:gravel");
       }},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"RideInfo.dat", "BIKE.91"});
    const HeadlessResult result = velotrak(dir, args);
    ASSERT_TRUE(result.status);
    EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
    std::string expected;
    for (const auto& [file, comment] : rides) {
      if (c.wanted(comment)) expected += comment + "|" + file + "\n";
    }
    std::string got;
    for (std::size_t at = result.out.find("\r\n") + 2; at < result.out.size();) {
      const std::size_t end = result.out.find("\r\n", at);
      const std::string line = result.out.substr(at, end - at);
      // comments,iso_date,file: the last three fields (no comma in these comments).
      const std::size_t file_at = line.rfind(',');
      const std::size_t date_at = line.rfind(',', file_at - 1);
      const std::size_t comment_at = line.rfind(',', date_at - 1);
      got += line.substr(comment_at + 1, date_at - comment_at - 1) + "|" +
             line.substr(file_at + 1) + "\n";
      at = end + 2;
    }
    EXPECT_EQ(got, expected) << c.args[0] << " " << c.args[1];
  }
}

TEST(Stats, TheHeadSaysWhatWasCountedAndTheTagsAreChecked) {
  TwoFiles dir;
  const HeadlessResult result = velotrak(
      dir, {"stats", "--tag", "commute", "--no-tag", "#indoor", "RideInfo.dat", "BIKE.91"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "2 rides of RideInfo.dat and BIKE.91, with #commute, without #indoor, "
            "2025-01-06 to 2025-01-10");
  const HeadlessResult refused = velotrak(dir, {"stats", "--tag", "two words"});
  EXPECT_EQ(refused.status, ExitStatus::exit_code(2));
  EXPECT_EQ(refused.err,
            "velotrak: invalid value 'two words' for '--tag' (a tag: NAME, #NAME or NAME:VALUE)\n"
            "Try 'velotrak --help' for more information.\n");
}

// One file of several that cannot be read is named; the others are
// counted, and the status is 1.
TEST(Stats, AMissingFileOfSeveralIsNamedAndTheOthersCounted) {
  TwoFiles dir;
  const HeadlessResult result = velotrak(dir, {"stats", "--format", "csv", "NONE.DAT", "BIKE.91"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  EXPECT_EQ(total_line(result.out), "total,2,20.00,1.00,20.00,31,\r\n");
  EXPECT_EQ(result.err, "velotrak: NONE.DAT: No such file\n");
}

// The rider's units: the environment wins over the config file, which wins
// over the default; a config file that cannot be taken is named with its
// line, and nothing is reported.
TEST(Stats, UnitsFromTheEnvironmentElseTheConfigFile) {
  TwoFiles dir;
  fs::create_directories(dir / "config/velotrak");
  dir.write_file("config/velotrak/config", "# mine\nunits = mi\n");
  Environment env;
  env.set("XDG_CONFIG_HOME", (dir / "config").string());
  const auto distance_line = [&](const Environment& e) {
    const HeadlessResult result = velotrak(dir, {"stats", "BIKE.91"}, e);
    EXPECT_EQ(result.status, ExitStatus::exit_code(0)) << result.err;
    const std::size_t at = result.out.find("Distance:");
    return result.out.substr(at, result.out.find('\n', at) - at);
  };
  EXPECT_EQ(distance_line(Environment()), "Distance:       20.00 km");
  EXPECT_EQ(distance_line(env), "Distance:       20.00 mi");
  Environment both = env;
  both.set("VELOTRAK_UNITS", "km");
  EXPECT_EQ(distance_line(both), "Distance:       20.00 km");

  dir.write_file("config/velotrak/config", "# mine\n\nunits = miles\n");
  for (const char* command : {"stats", "export"}) {
    const HeadlessResult damaged = velotrak(dir, {command, "BIKE.91"}, env);
    EXPECT_EQ(damaged.status, ExitStatus::exit_code(1)) << command;
    EXPECT_EQ(damaged.out, "") << command;
    EXPECT_EQ(damaged.err,
              "velotrak: " + (dir / "config").string() +
                  "/velotrak/config: line 3: invalid value 'miles' for units (km or mi)\n")
        << command;
  }
}

}  // namespace several

}  // namespace
}  // namespace velotrak::e2e
