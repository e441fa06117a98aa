// The title screen's wait and the break key at the "Press any key" pause,
// seen through a real terminal.

#include <signal.h>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

bool title_shown(const TerminalSession& s) {
  return s.text(11, 35, 8) == "Velotrak" && s.text(13, 34, 11) == "Version 1.0";
}

// A key typed before the title screen appears is type-ahead: the title
// stands for its full time, and the key is then the first menu choice.
TEST_F(VelotrakTest, KeyTypedBeforeTheTitleDoesNotShortenIt) {
  s.start();
  s.send("h");  // before the program has drawn anything
  ASSERT_TRUE(s.wait_until([&] { return title_shown(s); }, kDefaultTimeout, "the title"));
  ASSERT_TRUE(s.settle());  // for what must not happen: the title ending at once
  EXPECT_TRUE(title_shown(s)) << "the title must wait, not end at the key typed before it\n"
                              << s.dump();
  ASSERT_TRUE(s.wait_for_text(24, "Press any key to continue...", 1, Millis(30000)))
      << "the key typed before the title is the first menu choice\n" << s.dump();
}

// At the help screen's pause a break request shows nothing until a key ends
// the pause; then "*Break*" stands where the cursor was (row 25, column 1,
// after the hint's line end scrolled the work area) and the prompt follows.
TEST_F(VelotrakTest, BreakAtThePressAnyKeyPauseActsAtTheNextKey) {
  start_at_menu();
  s.send("H");
  // Once its frame stands the program waits in the pause.
  ASSERT_TRUE(s.wait_for([&] { return help_shown(s); }));
  s.kill(SIGINT);
  ASSERT_TRUE(s.settle());  // for what must not happen yet
  EXPECT_TRUE(s.alt_screen());
  EXPECT_TRUE(help_shown(s));
  EXPECT_TRUE(s.running());

  s.send("x");
  const int prompt = wait_for_closing_prompt(s);
  ASSERT_GT(prompt, 2) << s.dump();
  EXPECT_TRUE(s.row_is(prompt - 1, "*Break*")) << s.dump();
  EXPECT_TRUE(s.row_is(prompt - 2, "Press any key to continue...")) << s.dump();
  EXPECT_TRUE(s.running()) << "the prompt waits for a key";
  s.send("y");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The last bytes of a break end, exactly: "*Break*" with no line end before
// it, a line end and the prompt, and after the key (not shown) a line end.
TEST_F(VelotrakTest, BreakEndWritesThePromptBetweenLineEnds) {
  start_at_menu();
  // The signal is taken in the menu's wait, before the key can be read.
  s.kill(SIGINT);
  s.send("x");
  ASSERT_GT(wait_for_closing_prompt(s), 0);
  EXPECT_TRUE(ends_with(s.raw_output(), std::string("*Break*\r\n") + kClosingPrompt));
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
  EXPECT_TRUE(ends_with(s.raw_output(), std::string("*Break*\r\n") + kClosingPrompt + "\r\n"))
      << "raw tail: [" << s.raw_output().substr(s.raw_output().size() > 80 ? s.raw_output().size() - 80 : 0)
      << "]";
}

}  // namespace
}  // namespace velotrak::e2e
