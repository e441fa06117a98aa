// The subcommands through the real program: stats and export read a data
// file (matched as the program matches names) and never write it. Their
// failures name the file, the line and the reason on standard error. (The
// import has tests of its own, import_test.cpp.)

#include <filesystem>

#include "harness/velotrak_screens.h"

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

// What was read before the damage is still reported, then the file, the line
// where the damaged ride began and the report's message; status 1.
TEST(Stats, DamagedFileReportsWhatWasReadThenTheLine) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kRides + "\"7-4-91\",1,2\r\n");
  const HeadlessResult result = velotrak(dir, {"stats", "--format", "csv"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  EXPECT_NE(result.out.find("total,4,75.00,5.70"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "velotrak: RideInfo.dat: line 5: Input past end of file\n");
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
            "date,max_speed,odometer,trip_distance,average_speed,total_time,comments\r\n"
            "6-12-91,25.5,1234.5,20.25,12.5,1.5,Sunny\r\n"
            "06/30/1991,30,1300,40.5,15,2.7,\"Windy, cold\"\r\n"
            "1991-07-02,20,1310,10,10,1,Caf\u00e9\r\n"
            "someday,10,1320,4.25,8.5,0.5,\r\n");
}

TEST(Export, JsonOfADamagedFileIsStillADocument) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"\r\n\"x\",1\r\n");
  const HeadlessResult result = velotrak(dir, {"export", "--format", "json"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  EXPECT_EQ(result.out,
            "[\n  {\"date\": \"6-12-91\", \"max_speed\": 25.5, \"odometer\": 1234.5, "
            "\"trip_distance\": 20.25, \"average_speed\": 12.5, \"total_time\": 1.5, "
            "\"comments\": \"Sunny\"}\n]\n");
  EXPECT_EQ(result.err, "velotrak: RideInfo.dat: line 2: Input past end of file\n");
}

}  // namespace
}  // namespace velotrak::e2e
