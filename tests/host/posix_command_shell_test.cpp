#include "host/posix_command_shell.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>

#include "host/signals.h"
#include "temp_directory.h"

namespace velotrak {
namespace {

TEST(PosixCommandShell, RunsTheProgramAndReportsStartFailures) {
  PosixCommandShell shell;
  EXPECT_EQ(shell.run("/bin/sh", {"-c", "exit 3"}).outcome, ShellRun::Outcome::ended);
  const ShellRun missing = shell.run("/nonexistent/velotrak-shell", {});
  EXPECT_EQ(missing.outcome, ShellRun::Outcome::not_started);
  EXPECT_EQ(missing.reason, "No such file or directory");
}

// Whether SIGINT is in the SigIgn mask that the child wrote for `whose`
// ($$ the child itself, $PPID this test) while the shell ran it.
bool interrupts_ignored_while_running(const char* whose) {
  TempDirectory temp;
  const std::string path = (temp.path() / "sigign").string();
  PosixCommandShell shell;
  const ShellRun result = shell.run(
      "/bin/sh", {"-c", std::string("grep ^SigIgn: /proc/") + whose + "/status > " + path});
  EXPECT_EQ(result.outcome, ShellRun::Outcome::ended);
  std::ifstream in(path);
  std::string label, mask;
  in >> label >> mask;
  EXPECT_EQ(label, "SigIgn:");
  const unsigned long long ignored = std::stoull(mask, nullptr, 16);
  return (ignored & (1ULL << (SIGINT - 1))) != 0;
}

// The break key belongs to the child while it runs: the program ignores
// SIGINT meanwhile, the child does not, and afterwards the program takes it
// again.
TEST(PosixCommandShell, InterruptsGoToTheChildWhileItRuns) {
  signals::install();
  EXPECT_TRUE(interrupts_ignored_while_running("$PPID"));
  EXPECT_FALSE(interrupts_ignored_while_running("$$"));
  struct sigaction after {};
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_NE(after.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace velotrak
