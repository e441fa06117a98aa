// A stop from outside (kill -TSTP) gives the terminal back while the program
// is stopped, and SIGCONT takes it again with a full repaint.

#include <signal.h>

#include <fstream>
#include <string>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

// The process state letter of /proc/<pid>/stat ('T' when stopped).
char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto paren = text.rfind(')');
  return paren == std::string::npos || paren + 2 >= text.size() ? '?' : text[paren + 2];
}

TEST_F(VelotrakTest, StopGivesTheTerminalBackAndContinueRepaints) {
  start_at_menu();
  s.kill(SIGTSTP);
  // The terminal is given back before the process stops itself.
  ASSERT_TRUE(s.wait_until([&] { return process_state(s.pid()) == 'T'; }, kDefaultTimeout,
                           "the process stopped"));
  ASSERT_TRUE(s.wait_until([&] { return !s.alt_screen() && s.cursor_visible(); }, kDefaultTimeout,
                           "the normal screen while stopped"));
  auto stopped = s.terminal_settings();
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(same_terminal_settings(s.initial_settings(), *stopped));

  s.kill(SIGCONT);
  ASSERT_TRUE(s.wait_until([&] { return s.alt_screen() && menu_shown(s); }, kDefaultTimeout,
                           "the menu again after SIGCONT"));
  // The keys work as before.
  s.send("h");
  ASSERT_TRUE(
      s.wait_for_text(6, "All catagory selection are made by pressing the highlighted letter."));
  s.send("x");
  ASSERT_TRUE(s.wait_until([&] { return menu_shown(s); }, kDefaultTimeout, "the menu"));
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

}  // namespace
}  // namespace velotrak::e2e
