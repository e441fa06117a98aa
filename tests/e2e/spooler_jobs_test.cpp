// A spooler (VELOTRAK_PRINTER=|command) takes one job per printout, as lp
// does: the job is handed over when the printout ends, not when the program
// ends, and a spooler that fails is reported right then, with its own words
// after the report.

#include <signal.h>

#include <string>

#include "harness/velotrak_screens.h"
#include "processes.h"
#include "ride_fixtures.h"

namespace velotrak::e2e {
namespace {

class SpoolerJobs : public VelotrakTest {
 protected:
  void print() {
    s.send("p");
    ASSERT_TRUE(s.wait_for_text(25, "Enter P to print or R to return to the main menu:? ", 1));
    s.send("p\r");
  }
};

// Each printout is a job of its own, done before the menu comes back.
TEST_F(SpoolerJobs, EachPrintoutIsOneJobHandedOverAtItsEnd) {
  s.dir().write_file("RideInfo.dat", kSunnyRide);
  s.set_env("VELOTRAK_PRINTER", "|cat >> jobs.prn; echo job >> jobs.log");
  start_at_menu();
  print();
  ASSERT_TRUE(wait_for_menu());
  EXPECT_EQ(s.dir().read_file("jobs.log"), "job\n") << "the job waited for the end of the run";
  const std::string first = s.dir().read_file("jobs.prn").value_or("");
  EXPECT_EQ(first.substr(first.size() - 3), "\x0c\r\n") << "the whole printout, form feed last";
  print();
  ASSERT_TRUE(wait_for_menu());
  EXPECT_EQ(s.dir().read_file("jobs.log"), "job\njob\n");
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

// A spooler that fails the job: "Device fault" at once, at the end of the
// printout, and its own message after the report once the terminal is back.
TEST_F(SpoolerJobs, FailingSpoolerIsADeviceFaultRightAfterThePrintout) {
  s.dir().write_file("RideInfo.dat", kSunnyRide);
  s.set_env("VELOTRAK_PRINTER", "|cat > /dev/null; echo 'no such queue' >&2; exit 3");
  start_at_menu();
  print();
  EXPECT_EQ(wait_for_report_message(s), "Device fault") << s.dump();
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1));
  EXPECT_NE(s.raw_output().find("velotrak: printer |cat > /dev/null; echo 'no such queue' >&2; "
                                "exit 3: exit status 3: no such queue\r\n"),
            std::string::npos)
      << s.dump();
}

// A spooler that ends without reading the printout (larger than a pipe
// holds): "Device fault", and how it ended.
TEST_F(SpoolerJobs, SpoolerThatEndsWithoutReadingIsADeviceFault) {
  std::string rides;
  for (int i = 0; i < 3000; ++i) rides += kSunnyRide;
  s.dir().write_file("RideInfo.dat", rides);
  s.set_env("VELOTRAK_PRINTER", "|exit 0");
  start_at_menu();
  print();
  EXPECT_EQ(wait_for_report_message(s), "Device fault") << s.dump();
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1));
  EXPECT_NE(s.raw_output().find("velotrak: printer |exit 0: exit status 0\r\n"), std::string::npos)
      << s.dump();
}

// A break or an end request while a job is waited for ends the program at
// once, and the spooler with what it started: nothing of it outlives the
// program. The spooler ignores SIGHUP, so that the hangup of the test's
// terminal when the program (its session's leader) exits cannot be what
// ends it.
class SpoolerEndsWithTheProgram : public SpoolerJobs, public ::testing::WithParamInterface<int> {};

TEST_P(SpoolerEndsWithTheProgram, WhileItsJobIsWaitedFor) {
  s.dir().write_file("RideInfo.dat", kSunnyRide);
  s.set_env("VELOTRAK_PRINTER",
            "|trap '' HUP; cat > job.prn; sleep 60 & echo $! > sleep.pid; wait");
  start_at_menu();
  print();
  std::optional<std::string> sleep_pid;
  ASSERT_TRUE(s.wait_until(
      [&] {
        sleep_pid = s.dir().read_file("sleep.pid");
        return sleep_pid && sleep_pid->find('\n') != std::string::npos;
      },
      kDefaultTimeout, "the spooler's own child"));
  const pid_t sleeper = std::stoi(*sleep_pid);
  s.kill(GetParam());
  if (GetParam() == SIGINT) {
    ASSERT_GT(wait_for_closing_prompt(s), 0) << s.dump();
    s.send("k");
  }
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
  EXPECT_TRUE(s.wait_until([&] { return !process_running(sleeper); }, kDefaultTimeout,
                           "the spooler's own child ended"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SpoolerEndsWithTheProgram, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& case_info) {
                           return std::string(case_info.param == SIGTERM ? "Term" : "Interrupt");
                         });

}  // namespace
}  // namespace velotrak::e2e
