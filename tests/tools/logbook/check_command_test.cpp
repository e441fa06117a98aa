// velotrak check over an in-memory host: every line of a damaged and
// doubtful file named in the FILE:LINE: form, then the count.
#include "tools/logbook/check_command.h"

#include <gtest/gtest.h>

#include <string>

#include "failure.h"
#include "tools/memory_command_host.h"

namespace velotrak {
namespace {

using namespace std::string_literals;

// The return value is the exit status; the findings and messages are left in the host for the test
// to read.
int check(MemoryCommandHost& host, const std::string& file = "R.DAT") {
  return run_check(CheckOptions{file}, host);
}

TEST(RunCheck, ATableOfDamagedAndDoubtfulLines) {
  MemoryCommandHost host;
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
  // Errors in the file make the status 1, although the check itself ran to its end.
  EXPECT_EQ(check(host), 1);
  EXPECT_EQ(host.output,
            "R.DAT:2: error: Input past end of file\n"
            "R.DAT:3: error: Input past end of file\n"
            "R.DAT:4: error: text after the seventh field\n"
            "R.DAT:5: error: empty line\n"
            "R.DAT:6: error: Overflow\n"
            "R.DAT:7: warning: stats cannot read the date \"Easter\"\n"
            "R.DAT:7: warning: a comment of 70 bytes (A takes 69)\n"
            "R.DAT:8: warning: the line ends in LF, not CR LF\n"
            "R.DAT:8: warning: the odometer 1270 is below 1280 of the ride before (line 7)\n"
            "R.DAT:9: warning: the same ride as line 8\n"
            "R.DAT:10: warning: the line has no line end\n"
            "5 rides, 5 errors, 6 warnings\n");
  // Findings are the command's result and go to the output; the error stream stays empty.
  EXPECT_EQ(host.errors, "");
}

TEST(RunCheck, AGoodFileIsStatusZeroEvenWithWarnings) {
  MemoryCommandHost host;
  // The s suffix keeps the three 0x00 bytes, which a conversion from a plain C string would drop.
  // They must not be taken for a third line.
  host.memory.files["R.DAT"] =
      "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"\r\n"
      "\"someday\",25.5,1240,20.25,12.5,1.5,\"Sunny\"\r\n\0\0\0"s;
  EXPECT_EQ(check(host), 0);
  EXPECT_EQ(host.output,
            "R.DAT:2: warning: stats cannot read the date \"someday\"\n"
            "2 rides, 0 errors, 1 warning\n");
  // A file without any line has nothing wrong with it: status 0, and the count is still printed.
  MemoryCommandHost empty;
  empty.memory.files["E.DAT"] = "";
  EXPECT_EQ(check(empty, "E.DAT"), 0);
  EXPECT_EQ(empty.output, "0 rides, 0 errors, 0 warnings\n");
}

// Without a file there is no summary either, so "0 rides" on the output means a file that was
// read.
TEST(RunCheck, AMissingFileIsNamed) {
  MemoryCommandHost host;
  EXPECT_EQ(check(host, "NONE.DAT"), 1);
  EXPECT_EQ(host.output, "");
  EXPECT_EQ(host.errors, "velotrak: NONE.DAT: No such file\n");
}

TEST(RunCheck, AFailedWriteOfTheFindingsEndsTheRun) {
  MemoryCommandHost host;
  host.memory.files["R.DAT"] = "x\r\n";
  host.output_full = true;
  // The lambda drops the status of check, so the test rests on the failure that leaves run_check:
  // a write that fails must not pass for a finished check.
  const std::optional<ErrorCode> code = failure_of([&] { check(host); });
  EXPECT_EQ(code, ErrorCode::DiskFull);
  EXPECT_EQ(host.errors, "");
}

}  // namespace
}  // namespace velotrak
