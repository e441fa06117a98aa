// The whole outputs of check, stats and export through the real program, as
// files beside this test (e2e/expected/*.out): what a rider sees on standard
// output and standard error, and the exit status, for one log that holds
// good rides, doubtful ones and damaged lines. A change that is meant to
// change an output renews its file with VELOTRAK_RENEW=1; the diff shows
// what changed.

#include <string>
#include <vector>

#include "expected_file.h"
#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

// Two months of 1991 and one of 1992: good rides, the same ride twice, an
// odometer going down, an undated ride, a comment in code page 437, a line
// cut short and a line end other than CR LF.
const std::string kLog =
    "\"6-12-91\",25.5,1234.5,20.25,13.5,1.5,\"Sunny\"\r\n"
    "\"06/30/1991\",30,1300,40.5,15,2.7,\"Windy, cold\"\r\n"
    "\"06/30/1991\",30,1300,40.5,15,2.7,\"Windy, cold\"\r\n"
    "\"1991-07-02\",20,1290,10,10,1,\"Caf\x82\"\r\n"
    "\"7-4-91\",22,1330,30\r\n"
    "\"someday\",10,1340,4.25,8.5,.5,\"\"\r\n"
    "\"1-5-92\",18,1360,20,10,2,\"\x84 new year\"\n";

struct OutputCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

// What a run gave, as its expected file holds it.
std::string run_text(const std::vector<std::string>& args, const HeadlessResult& result) {
  std::string text = "$ velotrak";
  for (const std::string& arg : args) text += " " + arg;
  text += "\n" + result.out;
  text += "-- standard error\n" + result.err;
  text += "-- ";
  text += result.status ? ::testing::PrintToString(*result.status) : std::string("timed out");
  text += "\n";
  return text;
}

class SubcommandOutputs : public ::testing::TestWithParam<OutputCase> {};

TEST_P(SubcommandOutputs, AreTheExpectedFiles) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kLog);
  std::vector<std::string> argv = GetParam().args;
  argv.insert(argv.begin(), velotrak_binary());
  Environment env;
  env.set("COLUMNS", "80");
  env.set("LANG", "C.UTF-8");
  const HeadlessResult result = run_headless(dir, "", env, argv);
  EXPECT_TRUE(testing::matches_expected_file(
      run_text(GetParam().args, result), std::string("e2e/expected/") + GetParam().name + ".out"));
  EXPECT_EQ(dir.read_file("RideInfo.dat"), kLog) << "the log was written";
}

INSTANTIATE_TEST_SUITE_P(
    Log, SubcommandOutputs,
    ::testing::Values(
        OutputCase{"check", {"check"}},
        OutputCase{"check_without_some_warnings",
                   {"check", "--no-warn=same-ride,odometer,line-end"}},
        OutputCase{"stats", {"stats"}},
        OutputCase{"stats_csv_by_week", {"stats", "--by", "week", "--format", "csv"}},
        OutputCase{"stats_json_by_year", {"stats", "--by", "year", "--format", "json"}},
        OutputCase{"stats_of_a_range", {"stats", "--from", "1991-06-01", "--to", "8-31-91"}},
        OutputCase{"export_csv", {"export"}},
        OutputCase{"export_json", {"export", "--format", "json"}}),
    [](const ::testing::TestParamInfo<OutputCase>& case_info) {
      return std::string(case_info.param.name);
    });

}  // namespace
}  // namespace velotrak::e2e
