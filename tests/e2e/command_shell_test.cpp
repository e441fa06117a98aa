// The command shell of option E as a child process: it has the terminal
// while it runs, it never outlives the program, and the program gets the
// terminal back however the shell ended.

#include <signal.h>

#include "harness/velotrak_screens.h"
#include "processes.h"

namespace velotrak::e2e {
namespace {

class CommandShellChild : public VelotrakTest {
 protected:
  // Starts the interactive shell with E and returns its pid once its prompt
  // stands on the normal screen; 0 (with a failure) when it never came.
  pid_t start_shell() {
    s.set_env("COMSPEC", "/bin/sh");
    s.set_env("PS1", "velo-sh$ ");
    start_at_menu();
    s.send("e");
    if (!s.wait_until(
            [&] {
              return !s.alt_screen() &&
                     s.row_text(s.cursor_row()).find("velo-sh$ ") != std::string::npos;
            },
            kDefaultTimeout, "the shell's prompt")) {
      ADD_FAILURE() << s.dump();
      return 0;
    }
    const std::vector<pid_t> children = child_processes(s.pid());
    if (children.size() != 1) {
      ADD_FAILURE() << children.size() << " children while the shell runs";
      return 0;
    }
    return children.front();
  }
};

// An interactive shell that takes the terminal's foreground for its jobs and
// is killed before it can give it back: the program takes the terminal back
// itself, and the menu works again.
TEST_F(CommandShellChild, ShellKilledFromOutsideGivesTheMenuBack) {
  const pid_t shell = start_shell();
  ASSERT_GT(shell, 0);
  ASSERT_EQ(::kill(shell, SIGKILL), 0);
  ASSERT_TRUE(wait_for_menu()) << s.dump();
  auto settings = s.terminal_settings();
  ASSERT_TRUE(settings);
  EXPECT_FALSE(settings->c_lflag & (ECHO | ICANON)) << "raw mode again after the shell";
  s.send("h");
  ASSERT_TRUE(s.wait_for([&] { return help_shown(s); })) << "the keys reach the program again";
  s.send("x");
  ASSERT_TRUE(wait_for_menu());
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

// An end request while the shell runs ends the shell (an interactive shell
// ignores SIGTERM: it is killed after a short grace) and then the program.
TEST_F(CommandShellChild, EndRequestWhileTheShellRunsEndsBoth) {
  const pid_t shell = start_shell();
  ASSERT_GT(shell, 0);
  s.kill(SIGTERM);
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
  EXPECT_TRUE(terminal_given_back(s)) << s.dump();
  EXPECT_TRUE(
      s.wait_until([&] { return !process_running(shell); }, kDefaultTimeout, "the shell ended"));
}

}  // namespace
}  // namespace velotrak::e2e
