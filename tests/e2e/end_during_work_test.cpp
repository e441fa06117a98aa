// No work makes the program deaf to an end request or a break: a count that
// would run for minutes, an append that waits for another program's lock, a
// printout into a FIFO whose reader has stopped, and a FIFO with no reader
// at all as the printer.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

const char kFile[] = "RideInfo.dat";
const char kOldRide[] = "\"1-2-91\",30,1000,10,15,.6666667,\"Old\"\r\n";

std::string signal_name(int sig) {
  return sig == SIGTERM ? "Term" : sig == SIGHUP ? "Hangup" : "Interrupt";
}

// The menu's A, when another program holds the data file's lock.
class LockHeld : public VelotrakTest {
 protected:
  ~LockHeld() override {
    if (holder_ >= 0) ::close(holder_);
  }

  // The data file with one ride, its lock held by "another program" (this
  // test), and A typed to the comment's Enter: the ride now waits for the
  // lock.
  void type_a_ride_that_waits_for_the_lock() {
    s.dir().write_file(kFile, kOldRide);
    holder_ = ::open((s.dir() / kFile).c_str(), O_RDWR);
    ASSERT_GE(holder_, 0);
    ASSERT_EQ(::flock(holder_, LOCK_EX), 0);
    start_at_menu();
    s.send("a");
    ASSERT_TRUE(s.wait_for_text(8, "Date of Ride:? ", 1));
    s.send("6-12-91\r1\r2\r3\r4\r5\rwaiting\r");
    ASSERT_TRUE(s.wait_for_text(15, "Comments:? waiting", 1));
  }

  int holder_ = -1;
};

class EndDuringWork : public LockHeld, public ::testing::WithParamInterface<int> {
 protected:
  std::string file() const { return s.dir().read_file(kFile).value_or("<missing>"); }

  // The program is busy (it has not come back to a screen that waits);
  // the signal must end it: SIGTERM and SIGHUP through the normal end, a
  // break with "*Break*" and the closing prompt.
  void expect_end_after_signal() {
    std::this_thread::sleep_for(Millis(300));
    ASSERT_TRUE(s.running()) << "the work ended by itself\n" << s.dump();
    s.kill(GetParam());
    if (GetParam() == SIGINT) {
      ASSERT_GT(wait_for_closing_prompt(s), 0) << s.dump();
      EXPECT_GT(row_starting_with(s, "*Break*"), 0) << s.dump();
      s.send("k");
    }
    EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
    EXPECT_TRUE(terminal_given_back(s)) << s.dump();
  }
};

// 1 TiB of 0x00 bytes (a sparse file) takes minutes to read through; the
// count checks for requests with every block it reads.
TEST_P(EndDuringWork, WhileCountingAHugeFileOfZeroBytes) {
  const auto zeros = s.dir() / "ZEROS.DAT";
  {
    const int fd = ::open(zeros.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const bool sparse = ::ftruncate(fd, off_t{1} << 40) == 0;
    ::close(fd);
    if (!sparse) GTEST_SKIP() << "no sparse file of 1 TiB here";
  }
  start_at_menu();
  s.send("t");
  ASSERT_TRUE(s.wait_for_text(10, "Enter the name of the file:? ", 1));
  s.send("zeros.dat\r");
  ASSERT_TRUE(s.wait_for_text(10, "Enter the name of the file:? zeros.dat", 1));
  expect_end_after_signal();
}

// Another program holds the data file's lock: the ride waits for it, and a
// signal ends the program meanwhile with the file as it was.
TEST_P(EndDuringWork, WhileARideWaitsForTheLock) {
  type_a_ride_that_waits_for_the_lock();
  if (HasFatalFailure()) return;
  expect_end_after_signal();
  EXPECT_EQ(file(), kOldRide);
}

// Ctrl+C typed while the ride waits for the lock acts at once, as a break:
// nothing is written.
TEST_F(LockHeld, CtrlCWhileARideWaitsForTheLockIsABreak) {
  type_a_ride_that_waits_for_the_lock();
  if (HasFatalFailure()) return;
  std::this_thread::sleep_for(Millis(300));
  s.send("\x03");
  ASSERT_GT(wait_for_closing_prompt(s), 0) << s.dump();
  EXPECT_GT(row_starting_with(s, "*Break*"), 0) << s.dump();
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
  EXPECT_EQ(s.dir().read_file(kFile), kOldRide);
}

// A FIFO as the printer whose reader has stopped reading: once it is full
// the printout waits for room, and a signal still ends the program.
TEST_P(EndDuringWork, WhileAPrintoutWaitsForAStalledPrinter) {
  std::string rides;
  for (int i = 0; i < 3000; ++i) rides += kOldRide;
  s.dir().write_file(kFile, rides);
  const auto fifo = s.dir() / "lpt1";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  s.set_env("VELOTRAK_PRINTER", fifo.string());
  start_at_menu();
  s.send("p");
  ASSERT_TRUE(s.wait_for_text(25, "Enter P to print or R to return to the main menu:? ", 1));
  s.send("p\r");
  int queued = 0;
  ASSERT_TRUE(
      s.wait_until([&] { return ::ioctl(reader, FIONREAD, &queued) == 0 && queued >= 60000; },
                   kDefaultTimeout, "a full FIFO"));
  expect_end_after_signal();
  ::close(reader);
}

// A spooler that takes its time with a job: the printout waits for it, and
// a signal still ends the program meanwhile.
TEST_P(EndDuringWork, WhileASpoolerJobIsWaitedFor) {
  s.dir().write_file(kFile, kOldRide);
  s.set_env("VELOTRAK_PRINTER", "|cat > job.prn; sleep 60");
  start_at_menu();
  s.send("p");
  ASSERT_TRUE(s.wait_for_text(25, "Enter P to print or R to return to the main menu:? ", 1));
  s.send("p\r");
  ASSERT_TRUE(s.wait_until(
      [&] {
        const auto job = s.dir().read_file("job.prn");
        return job && job->size() > 3 && job->substr(job->size() - 3) == "\x0c\r\n";
      },
      kDefaultTimeout, "the whole job at the spooler"));
  expect_end_after_signal();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndDuringWork, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& case_info) {
                           return signal_name(case_info.param);
                         });

// A FIFO that nobody reads is no printer: "Device unavailable" at once
// instead of a program that hangs at the first byte.
TEST_F(VelotrakTest, FifoThatNobodyReadsAsThePrinterIsUnavailable) {
  s.dir().write_file(kFile, kOldRide);
  const auto fifo = s.dir() / "lpt1";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  s.set_env("VELOTRAK_PRINTER", fifo.string());
  start_at_menu();
  s.send("p");
  ASSERT_TRUE(s.wait_for_text(25, "Enter P to print or R to return to the main menu:? ", 1));
  s.send("p\r");
  EXPECT_EQ(wait_for_report_message(s), "Device unavailable") << s.dump();
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1));
}

}  // namespace
}  // namespace velotrak::e2e
