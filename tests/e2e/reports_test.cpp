// The reports of how a rider is doing through the real program: progress
// fills the terminal it runs on, records name the lines of their rides.

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

// Rides of 1991: no streak of them reaches today.
const std::string kRides =
    "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny climb:650m\"\r\n"
    "\"6-13-91\",30,1300,40.5,15,2.7,\"Windy\"\r\n"
    "\"6-13-91\",20,1310,10,10,1,\"Back\"\r\n";

TEST(Reports, ProgressFillsTheTerminalButThePromptsRow) {
  TerminalSession s;
  s.dir().write_file("RideInfo.dat", kRides);
  s.set_size(30, 100);
  s.set_env("NO_COLOR", "1");
  s.set_argv({velotrak_binary(), "progress", "--goal", "8000"});
  s.start();
  const std::optional<ExitStatus> status = s.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, ExitStatus::exit_code(0));
  EXPECT_TRUE(s.row_text(1).starts_with("3 rides of RideInfo.dat, 1991-06-12 to 1991-06-13"))
      << s.dump();
  // The months under the axis, the goal's line of text last, row 29.
  EXPECT_NE(s.row_text(28).find("Jan"), std::string::npos) << s.dump();
  EXPECT_NE(s.row_text(28).find("Dec"), std::string::npos) << s.dump();
  EXPECT_TRUE(s.row_text(29).starts_with("8000 km: 0 km done, ")) << s.dump();
  EXPECT_NE(s.row_text(27).find("\u2514"), std::string::npos) << s.dump();
}

TEST(Reports, RecordsNameTheirLines) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kRides);
  const HeadlessResult result =
      run_headless(dir, "", Environment(), {velotrak_binary(), "records", "--format", "json"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_NE(result.out.find("\"longest_ride\": {\"value\": 40.50, \"date\": \"1991-06-13\", "
                            "\"file\": \"RideInfo.dat\", \"line\": 2, \"place_of\": \"ride\"}"),
            std::string::npos)
      << result.out;
  EXPECT_NE(
      result.out.find("\"biggest_day\": {\"value\": 50.50, \"date\": \"1991-06-13\", "
                      "\"file\": \"RideInfo.dat\", \"line\": 2, \"place_of\": \"longest_ride\"}"),
      std::string::npos);
  EXPECT_NE(result.out.find("\"longest_days\": {\"length\": 2, \"from\": \"1991-06-12\""),
            std::string::npos);
  EXPECT_NE(result.out.find("\"current_days\": {\"length\": 0}"), std::string::npos);
}

}  // namespace
}  // namespace velotrak::e2e
