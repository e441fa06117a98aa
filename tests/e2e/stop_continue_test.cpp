// A stop from outside (kill -TSTP) gives the terminal back while the program
// is stopped, and SIGCONT takes it again with a full repaint.

#include <signal.h>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

TEST_F(VelotrakTest, StopGivesTheTerminalBackAndContinueRepaints) {
  start_at_menu();
  s.kill(SIGTSTP);
  ASSERT_TRUE(s.wait_until([&] { return !s.alt_screen() && s.cursor_visible(); },
                           kDefaultTimeout, "the normal screen while stopped"));
  auto stopped = s.terminal_settings();
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(same_terminal_settings(s.initial_settings(), *stopped));

  s.kill(SIGCONT);
  ASSERT_TRUE(s.wait_until([&] { return s.alt_screen() && menu_shown(s); }, kDefaultTimeout,
                           "the menu again after SIGCONT"));
  // The keys work as before.
  s.send("h");
  ASSERT_TRUE(s.wait_for_text(6, "All catagory selection are made by pressing the highlighted letter."));
  s.send("x");
  ASSERT_TRUE(s.wait_until([&] { return menu_shown(s); }, kDefaultTimeout, "the menu"));
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

}  // namespace
}  // namespace velotrak::e2e
