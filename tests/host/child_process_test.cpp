// The one child-process component: how a child ended, its three streams,
// the break and end requests while it is waited for, and what it leaves
// behind (nothing).

#include "host/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "host/signals.h"
#include "host/write_fully.h"
#include "processes.h"
#include "temp_directory.h"

namespace velotrak {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> shell(const std::string& command) { return {"/bin/sh", "-c", command}; }

// The kind of ProgramEnd that `action` raises; nullopt when it returns.
std::optional<ProgramEnd::Kind> end_raised_by(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    return end.kind();
  }
  return std::nullopt;
}

// Polls `condition` until it holds or ten seconds have passed.
bool eventually(const std::function<bool()>& condition) {
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Sets a signal's action for the length of a test and puts the old one back.
class SignalAction {
 public:
  SignalAction(int signal_number, void (*handler)(int)) : signal_(signal_number) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_, &action, &old_);
  }
  ~SignalAction() { ::sigaction(signal_, &old_, nullptr); }
  SignalAction(const SignalAction&) = delete;
  SignalAction& operator=(const SignalAction&) = delete;

 private:
  int signal_;
  struct sigaction old_ {};
};

TEST(ChildProcess, ReportsHowTheChildEnded) {
  // What the program ignores or blocks for itself, the child does not: it
  // starts with the default action for every signal and none blocked.
  SignalAction ignore_interrupt(SIGINT, SIG_IGN);
  SignalAction ignore_terminate(SIGTERM, SIG_IGN);
  sigset_t user1;
  sigemptyset(&user1);
  sigaddset(&user1, SIGUSR1);
  sigset_t old_mask;
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &user1, &old_mask), 0);

  struct Case {
    std::string command;
    ChildStatus::Ending ending;
    int number;
    std::string text;
  };
  const Case cases[] = {
      {"exit 0", ChildStatus::Ending::exited, 0, "exit status 0"},
      {"exit 3", ChildStatus::Ending::exited, 3, "exit status 3"},
      {"kill -KILL $$", ChildStatus::Ending::killed, SIGKILL, "killed by signal 9"},
      {"kill -INT $$; exit 1", ChildStatus::Ending::killed, SIGINT, "killed by signal 2"},
      {"kill -TERM $$; exit 1", ChildStatus::Ending::killed, SIGTERM, "killed by signal 15"},
      {"kill -USR1 $$; exit 1", ChildStatus::Ending::killed, SIGUSR1, "killed by signal 10"},
  };
  for (const Case& c : cases) {
    ChildProcess child;
    ASSERT_EQ(child.start(shell(c.command)), 0) << c.command;
    EXPECT_TRUE(child.running());
    const ChildStatus status = child.wait();
    EXPECT_EQ(status.ending, c.ending) << c.command;
    EXPECT_EQ(status.number, c.number) << c.command;
    EXPECT_EQ(status.text(), c.text) << c.command;
    EXPECT_EQ(status.succeeded(), c.command == "exit 0") << c.command;
    EXPECT_FALSE(child.running());
  }
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
}

TEST(ChildProcess, ProgramThatCannotBeStartedIsItsErrno) {
  TempDirectory temp;
  const std::string not_executable = (temp.path() / "script").string();
  std::ofstream(not_executable) << "#!/bin/sh\nexit 0\n";
  ::chmod(not_executable.c_str(), 0644);
  struct Case {
    std::string program;
    int error;
  };
  const Case cases[] = {
      {(temp.path() / "missing").string(), ENOENT},
      {(temp.path() / "missing-dir/program").string(), ENOENT},
      {not_executable, EACCES},
      {temp.path().string(), EACCES},
      // Used as named: no search of PATH.
      {"sh", ENOENT},
  };
  for (const bool on_terminal : {false, true}) {
    for (const Case& c : cases) {
      ChildOptions options;
      options.on_terminal = on_terminal;
      options.input_pipe = true;
      ChildProcess child;
      EXPECT_EQ(child.start({c.program}, options), c.error) << c.program;
      EXPECT_FALSE(child.running());
      EXPECT_EQ(child.input(), -1) << "no pipe left open";
      // A start that failed leaves the program's break key as it was.
      struct sigaction now {};
      ::sigaction(SIGINT, nullptr, &now);
      EXPECT_NE(now.sa_handler, SIG_IGN) << c.program;
    }
  }
}

// The pipe reaches the child's standard input; standard output is
// discarded or the program's own; the last 4 KiB of standard error are kept.
TEST(ChildProcess, StandardStreams) {
  std::string sent;
  for (int line = 0; sent.size() < 10000; ++line) sent += std::to_string(line) + "\n";
  for (const bool discard : {true, false}) {
    TempDirectory temp;
    const std::string out_path = (temp.path() / "out").string();
    ChildProcess child;
    ChildOptions options;
    options.input_pipe = true;
    options.discard_output = discard;
    options.keep_error_tail = true;
    {
      // This test's own standard output is a file while the child starts.
      const int saved = ::dup(STDOUT_FILENO);
      const int file = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(file, 0);
      ::dup2(file, STDOUT_FILENO);
      ::close(file);
      const int started = child.start(shell("cat >&2; echo out"), options);
      ::dup2(saved, STDOUT_FILENO);
      ::close(saved);
      ASSERT_EQ(started, 0);
    }
    ASSERT_GE(child.input(), 0);
    ASSERT_EQ(write_fully(child.input(), sent).error, 0);
    child.close_input();
    EXPECT_EQ(child.input(), -1);
    EXPECT_TRUE(child.wait().succeeded());
    const std::string tail = child.error_tail();
    EXPECT_EQ(tail.size(), ChildProcess::kErrorTail);
    EXPECT_EQ(tail, sent.substr(sent.size() - ChildProcess::kErrorTail));
    std::ifstream in(out_path);
    std::stringstream out;
    out << in.rdbuf();
    EXPECT_EQ(out.str(), discard ? "" : "out\n");
  }
}

TEST(ChildProcess, ShortErrorOutputIsKeptWhole) {
  ChildOptions options;
  options.keep_error_tail = true;
  ChildProcess child;
  ASSERT_EQ(child.start(shell("printf 'no such queue\\n' >&2; exit 2"), options), 0);
  EXPECT_EQ(child.wait().number, 2);
  EXPECT_EQ(child.error_tail(), "no such queue\n");
}

// A child that does not read: the pipe fills, and the write says so instead
// of blocking the program.
TEST(ChildProcess, InputPipeDoesNotBlock) {
  ChildOptions options;
  options.input_pipe = true;
  ChildProcess child;
  ASSERT_EQ(child.start(shell("exec sleep 60"), options), 0);
  const std::string lot(4 << 20, 'x');
  const WriteResult result = write_fully(child.input(), lot);
  EXPECT_EQ(result.error, EAGAIN);
  EXPECT_LT(result.written, lot.size());
}

// A descriptor the program opened without O_CLOEXEC (a data file holding
// its lock, say) does not reach the child.
TEST(ChildProcess, ChildGetsOnlyTheStandardStreams) {
  const int leaky = ::open("/dev/null", O_RDONLY);
  ASSERT_GT(leaky, STDERR_FILENO);
  ChildProcess child;
  ASSERT_EQ(child.start(shell("test -e /dev/fd/" + std::to_string(leaky) + " && exit 1; exit 0")),
            0);
  EXPECT_EQ(child.wait().text(), "exit status 0");
  ::close(leaky);
}

// A child never outlives its owner, nor one started in its place.
TEST(ChildProcess, RunningChildIsEndedWhenItsOwnerGoes) {
  pid_t first = -1;
  pid_t second = -1;
  {
    ChildProcess child;
    ASSERT_EQ(child.start(shell("exec sleep 60")), 0);
    first = child.pid();
    ASSERT_EQ(child.start(shell("exec sleep 60")), 0);
    second = child.pid();
    EXPECT_FALSE(process_running(first));
    EXPECT_TRUE(process_running(second));
  }
  EXPECT_FALSE(process_running(second));
}

TEST(ChildProcess, WaitForReturnsNothingWhileTheChildRuns) {
  ChildProcess child;
  ASSERT_EQ(child.start(shell("read line; exit 5"), ChildOptions{.input_pipe = true}), 0);
  EXPECT_FALSE(child.wait_for(20ms).has_value());
  EXPECT_TRUE(child.running());
  ASSERT_EQ(write_fully(child.input(), "go\n").error, 0);
  const std::optional<ChildStatus> status = child.wait_for(10s);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->number, 5);
}

// stop(): SIGTERM, and SIGKILL after the grace to a child that ignores it;
// the programs it started in its process group go with it.
TEST(ChildProcess, StopEndsTheChildAndItsGroup) {
  ChildOptions options;
  options.keep_error_tail = true;
  options.grace = 50ms;
  ChildProcess child;
  ASSERT_EQ(child.start(shell("trap '' TERM; sleep 60 & echo $! >&2; wait"), options), 0);
  ASSERT_TRUE(eventually([&] { return !child.error_tail().empty(); }));
  const pid_t started = std::stoi(child.error_tail());
  const pid_t pid = child.pid();
  child.stop();
  EXPECT_FALSE(child.running());
  EXPECT_FALSE(process_running(pid));
  EXPECT_TRUE(eventually([&] { return !process_running(started); })) << "what it started";
}

// A break while the child is waited for: a child of its own ends with the
// program's break; a child on the terminal has the break key itself, so the
// program does not see it.
TEST(ChildProcess, BreakWhileWaiting) {
  signals::install();
  {
    ChildProcess child;
    ASSERT_EQ(child.start(shell("kill -INT $PPID; exec sleep 60")), 0);
    const pid_t pid = child.pid();
    EXPECT_EQ(end_raised_by([&] { child.wait(); }), ProgramEnd::Kind::Break);
    EXPECT_FALSE(child.running());
    EXPECT_FALSE(process_running(pid));
  }
  {
    ChildOptions options;
    options.on_terminal = true;
    ChildProcess child;
    ASSERT_EQ(child.start(shell("kill -INT $PPID; exit 4"), options), 0);
    EXPECT_EQ(child.wait().number, 4);
    EXPECT_FALSE(take_break_request());
  }
  take_break_request();
}

// SIGINT is ignored while a child on the terminal runs, and afterwards it is
// as it was: the program's handler, or the default where none was set.
TEST(ChildProcess, TerminalChildLeavesTheInterruptActionAsItWas) {
  for (void (*handler)(int) : {SIG_DFL, +[](int) {}}) {
    SignalAction before(SIGINT, handler);
    const ChildRun run = run_on_terminal(shell("exit 0"));
    EXPECT_EQ(run.start_error, 0);
    EXPECT_TRUE(run.status.succeeded());
    struct sigaction after {};
    ::sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, handler);
  }
}

// An end request cannot be taken back, so each of these runs in a process
// of its own: the request arrives while the child is waited for, the child
// is ended (its pid is gone: nothing is left running) and then the program,
// through the normal end.
TEST(ChildProcessDeathTest, EndRequestWhileWaitingEndsTheChildFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* signal_name : {"TERM", "HUP"}) {
    for (const bool on_terminal : {false, true}) {
      EXPECT_EXIT(
          {
            signals::install();
            ChildOptions options;
            options.on_terminal = on_terminal;
            ChildProcess child;
            if (child.start(shell(std::string("kill -") + signal_name + " $PPID; exec sleep 60"),
                            options) != 0) {
              std::_Exit(2);
            }
            const pid_t pid = child.pid();
            const auto end = end_raised_by([&] { child.wait(); });
            if (end != ProgramEnd::Kind::Normal) std::_Exit(3);
            if (child.running() || ::kill(pid, 0) == 0 || errno != ESRCH) std::_Exit(4);
            std::_Exit(7);
          },
          testing::ExitedWithCode(7), "")
          << signal_name << (on_terminal ? " on the terminal" : " in its own group");
    }
  }
}

// The same with a child that ignores SIGTERM: SIGKILL after the grace.
TEST(ChildProcessDeathTest, EndRequestKillsAChildThatIgnoresTerminate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        signals::install();
        ChildOptions options;
        options.grace = 50ms;
        ChildProcess child;
        if (child.start(shell("trap '' TERM; kill -TERM $PPID; while :; do sleep 1; done"),
                        options) != 0) {
          std::_Exit(2);
        }
        const pid_t pid = child.pid();
        if (end_raised_by([&] { child.wait(); }) != ProgramEnd::Kind::Normal) std::_Exit(3);
        if (::kill(pid, 0) == 0 || errno != ESRCH) std::_Exit(4);
        std::_Exit(7);
      },
      testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace velotrak
