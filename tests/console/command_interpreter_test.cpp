/*
 * Drives CommandInterpreter with a fake display and a fake shell, so that no process is started.
 * Both fakes write to one log, which makes the order of handing over the terminal, running and
 * taking it back visible as a list of strings. The tests cover the argument line, its length
 * limit, failures to start, and break requests that come before or during the run.
 */
#include "console/command_interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "failure.h"

namespace velotrak {
namespace {

class RecordingDisplay : public Display {
 public:
  explicit RecordingDisplay(std::vector<std::string>& log) : log_(log) {}
  void present() override {}
  void suspend() override { log_.push_back("suspend"); }
  void resume() override { log_.push_back("resume"); }

 private:
  std::vector<std::string>& log_;
};

// Records the program and its arguments, each argument in brackets, so that "dir /w" passed as one
// argument shows as [dir /w] and not as two.
class FakeShell : public CommandShell {
 public:
  explicit FakeShell(std::vector<std::string>& log) : log_(log) {}
  ShellRun run(const std::string& program, const std::vector<std::string>& arguments) override {
    std::string line = "run " + program;
    for (const std::string& a : arguments) line += " [" + a + "]";
    log_.push_back(line);
    // Runs after the start is logged and before the result is returned, as an event during the
    // interpreter's run would.
    if (meanwhile) meanwhile();
    return result;
  }
  // Left at its default it counts as a run that went well; a test of start failures sets it first.
  ShellRun result;
  std::function<void()> meanwhile;  // for example a request that comes while it runs

 private:
  std::vector<std::string>& log_;
};

// The order of the members matters: log is built before the two fakes that keep references to it,
// and the interpreter comes last because it is given both.
struct Rig {
  std::vector<std::string> log;
  RecordingDisplay display{log};
  FakeShell shell{log};
  CommandInterpreter interpreter{display, shell, "/opt/cmd"};
};

struct ShellRow {
  std::string command;
  std::string run;
};

// The interpreter chosen by the caller, with the argument line of the command.
TEST(CommandInterpreter, RunShellArgumentLine) {
  // An empty command starts the interpreter with no arguments at all, not with "-c" and an empty
  // string. The 124 characters of the last row are the longest command accepted; the next test
  // shows 125 refused.
  const std::vector<ShellRow> rows = {
      {"", "run /opt/cmd"},
      {"dir /w", "run /opt/cmd [-c] [dir /w]"},
      {std::string(124, 'x'), "run /opt/cmd [-c] [" + std::string(124, 'x') + "]"},
  };
  for (const ShellRow& row : rows) {
    Rig rig;
    rig.interpreter.run_shell(row.command);
    EXPECT_EQ(rig.log, (std::vector<std::string>{"suspend", row.run, "resume"}));
    // With a null new action sigaction only reports the current one. SIGINT must not be left
    // ignored once run_shell has returned.
    struct sigaction after {};
    ::sigaction(SIGINT, nullptr, &after);
    EXPECT_NE(after.sa_handler, SIG_IGN);
  }
}

TEST(CommandInterpreter, RunShellCommandTooLongStartsNothing) {
  Rig rig;
  EXPECT_EQ(failure_of([&] { rig.interpreter.run_shell(std::string(125, 'x')); }),
            ErrorCode::IllegalFunctionCall);
  // The length is checked before the display is suspended, so not even "suspend" is in the log.
  EXPECT_TRUE(rig.log.empty());
}

TEST(CommandInterpreter, RunShellStartFailures) {
  const std::vector<std::pair<ShellRun, ErrorCode>> rows = {
      {{ShellRun::Outcome::out_of_memory, "Cannot allocate memory"}, ErrorCode::OutOfMemory},
      {{ShellRun::Outcome::not_started, "No such file or directory"},
       ErrorCode::IllegalFunctionCall},
  };
  for (const auto& [run, code] : rows) {
    Rig rig;
    rig.shell.result = run;
    try {
      rig.interpreter.run_shell("");
      ADD_FAILURE() << "no failure for " << run.reason;
    } catch (const FatalError& error) {
      EXPECT_EQ(error.code(), code) << run.reason;
      EXPECT_EQ(error.host_reason(), "command interpreter /opt/cmd: " + run.reason);
    }
    EXPECT_EQ(rig.log.back(), "resume");  // the terminal is taken back first
  }
}

// The shell is a wait: a request pending when it is asked for starts no
// interpreter, and one that came while the interpreter ran ends the program
// once the terminal is taken back.
TEST(CommandInterpreter, RunShellActsOnRequestsBeforeAndAfter) {
  {
    Rig rig;
    request_break();
    EXPECT_EQ(program_end_by([&] { rig.interpreter.run_shell(""); }), ProgramEnd::Kind::Break);
    EXPECT_TRUE(rig.log.empty());
  }
  {
    Rig rig;
    rig.shell.meanwhile = [] { request_break(); };
    EXPECT_EQ(program_end_by([&] { rig.interpreter.run_shell(""); }), ProgramEnd::Kind::Break);
    EXPECT_EQ(rig.log, (std::vector<std::string>{"suspend", "run /opt/cmd", "resume"}));
  }
}

}  // namespace
}  // namespace velotrak
