// velotrak check over an in-memory host: every line of a damaged and
// doubtful file named in the FILE:LINE: form, then the count.
#include "tools/logbook/check_command.h"

#include <gtest/gtest.h>

#include <string>

#include "failure.h"
#include "tools/command_table.h"
#include "tools/memory_command_host.h"

namespace velotrak {
namespace {

using namespace std::string_literals;

// Runs run_check on files held in a MemoryCommandHost and compares the status, the findings in
// host.output and the messages in host.errors with fixed text. Damaged lines are errors and make
// the status 1, as does a file that is not there; warnings alone leave it at 0. The content has to
// be in host.memory.files before the call. One test builds its options through the command line
// parser instead of filling in CheckOptions itself.
int check(MemoryCommandHost& host, const std::string& file = "R.DAT") {
  return run_check(CheckOptions{file}, host);
}

TEST(RunCheck, ATableOfDamagedAndDoubtfulLines) {
  MemoryCommandHost host;
  // clang-format off
  host.memory.files["R.DAT"] =
      "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"\r\n"       // 1 good
      "\"6-13-91\",30,1254.5,20,15,1.3\r\n"                         // 2 cut: six fields
      "3,\"Rain\"\r\n"                                              // 3 the rest of it
      "\"6-14-91\",28,1270,15.5,14,1.1,\"Rain\",\"more\"\r\n"       // 4 eight fields
      "\r\n"                                                        // 5 empty
      "\"6-15-91\",28,1E+39,15.5,14,1.1,\"x\"\r\n"                  // 6 overflow
      "\"Easter\",28,1280,15.5,14,1.1,\"" + std::string(70, 'c') + "\"\r\n"  // 7
      "\"6-16-91\",28,1270,15.5,14,1.1,\"back\"\n"                  // 8 LF, odometer back
      "\"6-16-91\",28,1270,15.5,14,1.1,\"back\"\r\n"                // 9 the same ride
      "\"6-17-91\",28,1290,15.5,14,1.1,\"\"\x1a"                    // 10 no line end, then the end
      "\"6-18-91\",28,1300,15.5,14,1.1,\"hidden\"\r\n"s;
  EXPECT_EQ(check(host), 1);
  // clang-format on
  EXPECT_EQ(host.output,
            "R.DAT:1: warning: the average speed 12.5 is not distance / time (20.25 / 1.5 = 13.5) "
            "[average]\n"
            "R.DAT:2: error: ends after the time: 6 of the 7 fields\n"
            "R.DAT:3: error: ends after the maximum speed: 2 of the 7 fields\n"
            "R.DAT:4: error: text after the seventh field\n"
            "R.DAT:5: error: empty line\n"
            "R.DAT:6: error: the odometer '1E+39' is too large for a number\n"
            "R.DAT:7: warning: stats cannot read the date \"Easter\" [date]\n"
            "R.DAT:7: warning: a comment of 70 bytes (A takes 69) [comment]\n"
            "R.DAT:8: warning: the line ends in LF, not CR LF [line-end]\n"
            "R.DAT:8: warning: the odometer 1270 is below 1280 of the ride before (line 7) "
            "[odometer]\n"
            "R.DAT:9: warning: the same ride as line 8 [same-ride]\n"
            "R.DAT:10: warning: the line has no line end [line-end]\n"
            "R.DAT:10: warning: an end-of-data mark (0x1A): the 1 ride after it is not read "
            "[end-mark]\n"
            "5 rides, 5 errors, 8 warnings\n");
  EXPECT_EQ(host.errors, "");
}

TEST(RunCheck, AGoodFileIsStatusZeroEvenWithWarnings) {
  MemoryCommandHost host;
  // 13.5 is 20.25 / 1.5, so the date is the one doubtful thing here. The s suffix keeps the three
  // 0x00 bytes, which a plain literal would lose when made a string; they add neither a line nor a
  // warning.
  host.memory.files["R.DAT"] =
      "\"6-12-91\",25.5,1234.5,20.25,13.5,1.5,\"Sunny\"\r\n"
      "\"someday\",25.5,1240,20.25,13.5,1.5,\"Sunny\"\r\n\0\0\0"s;
  EXPECT_EQ(check(host), 0);
  EXPECT_EQ(host.output,
            "R.DAT:2: warning: stats cannot read the date \"someday\" [date]\n"
            "2 rides, 0 errors, 1 warning\n");
  MemoryCommandHost empty;
  empty.memory.files["E.DAT"] = "";
  EXPECT_EQ(check(empty, "E.DAT"), 0);
  EXPECT_EQ(empty.output, "0 rides, 0 errors, 0 warnings\n");
}

TEST(RunCheck, NoWarnLeavesOutTheKindsNamed) {
  const auto parse = [](std::vector<std::string_view> args) {
    args.insert(args.begin(), "check");
    const auto parsed = parse_command_line(command_table(), args);
    return check_options(std::get<CommandLine>(parsed), {});
  };
  MemoryCommandHost host;
  // Four kinds apply to this line: the date x, the LF, the time that reads as 1, and the average,
  // 12.5 against 20.25 / 1. The three named are missing from the count as well as from the
  // findings.
  host.memory.files["R.DAT"] = "\"x\",25.5,1234.5,20.25,12.5,1:30,\"Sunny\"\n"s;
  const auto options = parse({"--no-warn", "average,line-end,date", "R.DAT"});
  ASSERT_TRUE(std::holds_alternative<CheckOptions>(options));
  EXPECT_EQ(run_check(std::get<CheckOptions>(options), host), 0);
  EXPECT_EQ(host.output,
            "R.DAT:1: warning: the time '1:30' reads as 1 [number-text]\n"
            "1 ride, 0 errors, 1 warning\n");
  // One unknown name refuses the whole list, though average before it is a known kind.
  const auto wrong = parse({"--no-warn", "average,speeds"});
  ASSERT_TRUE(std::holds_alternative<UsageError>(wrong));
  EXPECT_EQ(std::get<UsageError>(wrong).message,
            "velotrak: no warning kind 'speeds' for '--no-warn'");
}

TEST(RunCheck, AMissingFileIsNamed) {
  MemoryCommandHost host;
  EXPECT_EQ(check(host, "NONE.DAT"), 1);
  // Without a file there is no count line either, so a reader of the output cannot take it for an
  // empty log.
  EXPECT_EQ(host.output, "");
  EXPECT_EQ(host.errors, "velotrak: NONE.DAT: No such file\n");
}

TEST(RunCheck, AFailedWriteOfTheFindingsEndsTheRun) {
  MemoryCommandHost host;
  host.memory.files["R.DAT"] = "x\r\n";
  host.output_full = true;
  // The lambda drops the status, so the code can reach failure_of only as an exception. Nothing is
  // in host.errors by then: the message is left to the caller.
  const std::optional<ErrorCode> code = failure_of([&] { check(host); });
  EXPECT_EQ(code, ErrorCode::DiskFull);
  EXPECT_EQ(host.errors, "");
}

}  // namespace
}  // namespace velotrak
