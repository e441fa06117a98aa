// Ends that come from outside while the program waits somewhere else than at
// the menu: SIGTERM and SIGHUP in the line editor, at a ride's pause and
// while the command shell runs, and a terminal that goes away. Each run ends
// with the data file whole and, where the terminal still exists, the
// terminal given back.

#include <signal.h>

#include "compat_support.h"
#include "ride_fixtures.h"

namespace velotrak::e2e {
namespace {

const char kFile[] = "RideInfo.dat";
const char kOldRide[] = "\"1-2-91\",30,1000,10,15,.6666667,\"Old\"\r\n";
const char kNewRideTyped[] = "6-12-91\r25.5\r1234.5\r20.25\r12.5\r1.5\rSunny\r";
const char kNextRideUpToComment[] = "7-1-91\r1\r2\r3\r4\r5\r";
const char kShellPrompt[] = "velo-sh$ ";

std::string signal_name(int sig) { return sig == SIGTERM ? "Term" : "Hangup"; }

class FaultEnd : public VelotrakTest, public ::testing::WithParamInterface<int> {
 protected:
  std::string file() const { return s.dir().read_file(kFile).value_or("<missing>"); }

  // The ride form waits for the next date.
  ::testing::AssertionResult wait_for_empty_form() {
    return s.wait_until([&] { return s.row_is(8, "Date of Ride:? ") && s.row_is(9, ""); },
                        kDefaultTimeout, "the empty ride form");
  }

  // Signal, then a normal end: status 0, terminal back, the file as expected.
  void expect_normal_end_after_signal(const std::string& expected_file) {
    s.kill(GetParam());
    EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
    EXPECT_TRUE(terminal_given_back(s)) << s.dump();
    EXPECT_EQ(file(), expected_file);
  }
};

TEST_P(FaultEnd, WhileACommentIsTypedKeepsTheCompletedRidesOnly) {
  s.dir().write_file(kFile, kOldRide);
  start_at_menu();
  s.send("a");
  ASSERT_TRUE(wait_for_empty_form());
  s.send(kNewRideTyped);
  ASSERT_TRUE(s.wait_until([&] { return file() == std::string(kOldRide) + kSunnyRide; },
                           kDefaultTimeout, "the ride written"));
  s.send(std::string(kNextRideUpToComment) + "half a comm");
  // Shown once the program waits for the next key of the comment.
  ASSERT_TRUE(s.wait_for_text(15, "Comments:? half a comm", 1));
  expect_normal_end_after_signal(std::string(kOldRide) + kSunnyRide);
}

TEST_P(FaultEnd, AtTheViewPauseLeavesTheFileAsItWas) {
  const std::string rides = std::string(kOldRide) + kSunnyRide;
  s.dir().write_file(kFile, rides);
  start_at_menu();
  s.send("v");
  // Shown once the program waits in the pause.
  ASSERT_TRUE(s.wait_for_text(17, "Press any key to continue...", 1));
  expect_normal_end_after_signal(rides);
}

// A signal to the program alone while the shell runs does not pull the
// terminal from under the shell: the user finishes there, and the program
// ends when the shell returns, without drawing its menu again.
TEST_P(FaultEnd, WhileTheShellRunsEndsWhenTheShellReturns) {
  s.dir().write_file(kFile, kOldRide);
  s.set_env("COMSPEC", "/bin/sh");
  s.set_env("PS1", kShellPrompt);
  start_at_menu();
  s.send("e");
  ASSERT_TRUE(s.wait_until(
      [&] {
        return !s.alt_screen() &&
               s.row_text(s.cursor_row()).find(kShellPrompt) != std::string::npos;
      },
      kDefaultTimeout, "the shell's prompt"));
  s.kill(GetParam());
  ASSERT_TRUE(s.settle());  // for what must not happen: the program ending under its shell
  EXPECT_TRUE(s.running()) << "the program waits for its shell";

  s.send("echo marker-$((6*7))\r");
  ASSERT_TRUE(s.wait_until(
      [&] {
        for (int row = 1; row <= s.rows(); ++row) {
          if (s.row_text(row).rfind("marker-42", 0) == 0) return true;
        }
        return false;
      },
      kDefaultTimeout, "the shell still answering"));
  s.send("exit\r");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
  EXPECT_TRUE(terminal_given_back(s)) << s.dump();
  EXPECT_TRUE(left_alternate_screen_blank(s)) << "no menu after the shell";
  EXPECT_EQ(file(), kOldRide);
}

INSTANTIATE_TEST_SUITE_P(Signals, FaultEnd, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& case_info) {
                           return signal_name(case_info.param);
                         });

// ---------------------------------------------------------------- hang-up

// Where the program waits when its terminal goes away.
struct WaitingPlace {
  const char* name;
  std::string file_before;
  std::string file_after;
  void (*reach)(BarePtyRun& run);
};

void PrintTo(const WaitingPlace& place, std::ostream* os) { *os << place.name; }

// Types keys and waits until text arrives after them. Each place is reached
// when the last text of its frame has arrived: the program draws its frame
// when it begins to wait there.
void type_until_shown(BarePtyRun& run, const std::string& keys, const std::string& text) {
  const size_t mark = run.output().size();
  run.send(keys);
  ASSERT_TRUE(run.wait_for_output(text, mark));
}

void reach_menu(BarePtyRun& run) {
  ASSERT_TRUE(run.wait_for_output("Velotrak"));
  type_until_shown(run, "x", "Press the highlighted letter...");
}

void reach_comment(BarePtyRun& run) {
  reach_menu(run);
  type_until_shown(run, "a", "Date of Ride:?");
  // A whole ride, then the next one up to half its comment, as type-ahead.
  type_until_shown(run, std::string(kNewRideTyped) + kNextRideUpToComment + "half a comm", "comm");
}

void reach_view_pause(BarePtyRun& run) {
  reach_menu(run);
  type_until_shown(run, "v", "Press any key to continue...");
}

void reach_shell(BarePtyRun& run) {
  reach_menu(run);
  type_until_shown(run, "e", kShellPrompt);
}

// The break end's closing prompt waits for a key.
void reach_closing_prompt(BarePtyRun& run) {
  reach_menu(run);
  ::kill(run.pid(), SIGINT);
  type_until_shown(run, "x", kClosingPrompt);
  // It waits for its key only after its first 100 ms.
  run.settle();
}

const std::string kTwoRides = std::string(kOldRide) + kSunnyRide;

const WaitingPlace kPlaces[] = {
    {"Menu", kOldRide, kOldRide, reach_menu},
    {"Comment", kOldRide, kTwoRides, reach_comment},
    {"ViewPause", kTwoRides, kTwoRides, reach_view_pause},
    {"Shell", kOldRide, kOldRide, reach_shell},
    {"ClosingPrompt", kOldRide, kOldRide, reach_closing_prompt},
};

// Blocked: the hang-up signal stays pending, so only the end of the input
// can end the run.
class ClosedTerminal
    : public ::testing::TestWithParam<std::tuple<WaitingPlace, bool /*hangup blocked*/>> {};

TEST_P(ClosedTerminal, EndsAtOnceWithTheDataFileWhole) {
  const auto& [place, hangup_blocked] = GetParam();
  ScratchDir dir;
  dir.write_file(kFile, place.file_before);
  Environment env;
  env.set("COMSPEC", "/bin/sh");
  env.set("PS1", kShellPrompt);
  std::vector<int> blocked;
  if (hangup_blocked) blocked.push_back(SIGHUP);
  BarePtyRun run(dir, env, blocked);
  place.reach(run);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_FALSE(run.wait_exit(Millis(0))) << "still waiting before the hang-up";

  run.close_terminal();
  auto status = run.wait_exit();
  ASSERT_TRUE(status) << "still running after the terminal went away (CPU ticks used: "
                      << run.cpu_ticks() << ")";
  EXPECT_TRUE(status->exited) << status->describe();
  EXPECT_EQ(dir.read_file(kFile), place.file_after);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ClosedTerminal, ::testing::Combine(::testing::ValuesIn(kPlaces), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<WaitingPlace, bool>>& case_info) {
      return std::string(std::get<0>(case_info.param).name) +
             (std::get<1>(case_info.param) ? "HangupBlocked" : "Hangup");
    });

// A terminal that no longer takes output (a stalled connection) leaves the
// program blocked in a write; an end request must still end it, with the
// data file whole.
class StalledTerminal : public ::testing::TestWithParam<int> {};

TEST_P(StalledTerminal, EndRequestEndsTheRun) {
  ScratchDir dir;
  dir.write_file(kFile, kOldRide);
  BarePtyRun run(dir);
  reach_menu(run);
  if (::testing::Test::HasFatalFailure()) return;
  run.stop_reading();
  // Each new size is a full repaint: soon more output than the terminal's
  // buffer holds, and the program waits in write().
#if defined(__x86_64__)
  const long kWrite = 1;
#elif defined(__aarch64__)
  const long kWrite = 64;
#else
  GTEST_SKIP() << "the system call number of write is not known here";
#endif
  bool blocked = false;
  for (int i = 0; i < 4000 && !blocked; ++i) {
    run.resize(i % 2 ? 26 : 25, 80);
    std::this_thread::sleep_for(Millis(2));
    blocked = run.current_syscall() == kWrite;
  }
  for (int i = 0; i < 100 && blocked; ++i) {  // still there a while later
    std::this_thread::sleep_for(Millis(2));
    blocked = run.current_syscall() == kWrite;
  }
  ASSERT_TRUE(blocked) << "the program never waited in its output";
  ::kill(run.pid(), GetParam());
  auto status = run.wait_exit();
  ASSERT_TRUE(status) << "still running (CPU ticks used: " << run.cpu_ticks() << ", in system call "
                      << run.current_syscall() << ")";
  EXPECT_EQ(*status, ExitStatus::exit_code(0));
  EXPECT_EQ(dir.read_file(kFile), kOldRide);
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledTerminal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& case_info) {
                           return signal_name(case_info.param);
                         });

}  // namespace
}  // namespace velotrak::e2e
