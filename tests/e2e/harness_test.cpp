// The harness itself: its terminal proved against small shell programs whose
// output is known exactly, and its checks of the output of a run.

#include <signal.h>
#include <termios.h>

#include <cerrno>

#include "harness/terminal_session.h"
#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

// Starts the child at once, so set_env, set_size and files in the session's directory must come
// before this call. Returns the session it was given.
TerminalSession& shell(TerminalSession& s, const std::string& script) {
  s.set_argv({"/bin/sh", "-c", script});
  s.start();
  return s;
}

TEST(Harness, ReadsGlyphsColoursBlinkAndModesBackFromTheScreen) {
  TerminalSession s;
  // Alternate screen, green "hi" at 1,1, bright magenta X at 2,5, blinking
  // red smiling face (UTF-8) behind it, cursor hidden, underline cursor.
  shell(s,
        "printf '\\033[?1049h\\033[32mhi\\033[2;5H\\033[95mX\\033[31;5m\\342\\230\\272"
        "\\033[?25l\\033[4 q'; sleep 0.2");
  auto status = s.wait_exit();
  ASSERT_TRUE(status) << s.dump();
  EXPECT_EQ(*status, ExitStatus::exit_code(0));
  EXPECT_TRUE(s.row_is(1, "hi"));
  EXPECT_TRUE(s.row_is(2, "    X☺"));
  // SGR 32 is green, number 2 both in ANSI order and on the text screen.
  EXPECT_EQ(s.cell(1, 1).fg, 2);
  EXPECT_FALSE(s.cell(1, 1).fg_default);
  EXPECT_FALSE(s.cell(1, 1).blink);
  EXPECT_EQ(s.cell(2, 5).fg, 13);
  EXPECT_EQ(s.cell(2, 6).glyph, "☺");
  // SGR 31 is ANSI colour 1, but the text screen numbers red 4 and blue 1. The bright magenta
  // above is 8 + 5 = 13 in both orders.
  EXPECT_EQ(s.cell(2, 6).fg, 4);
  EXPECT_TRUE(s.cell(2, 6).blink);
  EXPECT_TRUE(s.cell(2, 7).fg_default);  // never written
  EXPECT_TRUE(s.alt_screen());
  EXPECT_FALSE(s.cursor_visible());
  EXPECT_EQ(s.cursor_row(), 2);
  EXPECT_EQ(s.cursor_col(), 7);
  EXPECT_NE(s.raw_output().find("\033[?1049h"), std::string::npos);
}

TEST(Harness, ColoursAreNumberedAsOnTheTextScreen) {
  TerminalSession s;
  // The two RGB values are the text screen's light green (10) and brown (6), so direct colours
  // must come back as palette numbers too.
  shell(s, "printf '\\033[38;2;85;255;85mG\\033[38;2;170;85;0mB\\033[34mb\\033[93my'; sleep 0.2");
  ASSERT_TRUE(s.wait_for_text(1, "GBby", 1));
  EXPECT_EQ(s.cell(1, 1).fg, 10);
  EXPECT_EQ(s.cell(1, 2).fg, 6);
  EXPECT_EQ(s.cell(1, 3).fg, 1);   // SGR 34, blue
  EXPECT_EQ(s.cell(1, 4).fg, 14);  // SGR 93, yellow
}

TEST(Harness, LeavingTheAlternateScreenShowsTheNormalOneAgain) {
  TerminalSession s;
  // Neither 1049h nor 2J homes the cursor, hence the ESC [H before "alt". The 0.3 s pause leaves
  // time to see the alternate screen before it is left.
  shell(s, "printf 'normal\\033[?1049h\\033[2J\\033[Halt'; sleep 0.3; printf '\\033[?1049l'");
  ASSERT_TRUE(s.wait_for_text(1, "alt", 1));
  EXPECT_TRUE(s.alt_screen());
  ASSERT_TRUE(s.wait_exit());
  EXPECT_FALSE(s.alt_screen());
  EXPECT_TRUE(s.row_is(1, "normal"));
  ASSERT_EQ(s.last_alternate_screen().size(), 25u);
  EXPECT_EQ(s.last_alternate_screen()[0], "alt" + std::string(77, ' '));
}

TEST(Harness, FindsRawControlBytesInTheOutput) {
  struct Case {
    std::string output;
    bool harmless;
  };
  // The explicit length in the "nul" case keeps the NUL byte, at which conversion from a plain
  // literal would stop.
  const Case cases[] = {
      {"plain text\r\n", true},
      {"\x1b[31mred\x1b[0m\x07\b", true},
      {"\xe2\x98\xba smiling face as UTF-8", true},
      {"stored \x01 byte", false},
      {"tab\tinside", false},
      {"form feed\x0c", false},
      {std::string("nul\0", 4), false},
      {"\x1a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<bool>(only_harmless_control_bytes(c.output)), c.harmless) << c.output;
  }
}

TEST(Harness, FindsSequencesTheProgramDoesNotWrite) {
  // The arrow (E2 86 90) and Ç (C3 87) hold bytes from 0x80 to 0x9F as UTF-8 continuations. They
  // must pass, while a lone 0x90 or the code point U+009B (C2 9B) below must not.
  EXPECT_TRUE(
      only_own_sequences("\x1b[?1049h\x1b[?25l\x1b[0m\x1b[5;12H\x1b[4 q\x1b[3Dab\r\n\x07"
                         "\xE2\x86\x90\xC3\x87"));
  // Some literals are split because a hex escape takes every hex digit that follows: unsplit,
  // "\x1b" and "c" would read as the single value 0x1bc.
  for (const char* bad : {"\x1b]0;t\x07", "\x1bP1$r\x1b\\",
                          "\x1b"
                          "c",
                          "\x1b[2K", "\x1b[?2004h",
                          "\x9b"
                          "2J",
                          "x\x9d", "\x90", "\xC2\x9B", "\x1b[6n", "\x1b[5;5r", "\x0e"}) {
    // PrintToString escapes the bytes, so a failure message does not send the sequence to the
    // terminal of whoever runs the test.
    EXPECT_FALSE(only_own_sequences(bad)) << ::testing::PrintToString(std::string(bad));
  }
}

TEST(Harness, InputReachesTheProgram) {
  TerminalSession s;
  // The pty starts with echo on, so the typed text also shows at the top; the answer goes to row
  // 5, clear of it.
  shell(s, "read line; printf '\\033[5;1Hgot:%s.' \"$line\"; sleep 0.2");
  s.send("abc");
  s.send(Key::Enter);
  ASSERT_TRUE(s.wait_for_text(5, "got:abc.", 1));
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

TEST(Harness, RunsInItsOwnDirectoryWithAControlledEnvironment) {
  TerminalSession s;
  s.set_env("COMSPEC", "/bin/true").set_env("NO_COLOR", "1");
  // Four bytes, with 0x1A in the middle: the count of 4 from wc shows that nothing was cut at it
  // or translated.
  s.dir().write_file("fixture.txt", "a\x1a\r\n");
  shell(s,
        "printf '%s\\n' \"$(pwd -P)\" \"$HOME\" \"$TERM\" \"$LC_ALL\" \"$COMSPEC\" "
        "\"$NO_COLOR\" \"$(wc -c < fixture.txt)\"; sleep 0.2");
  ASSERT_TRUE(s.wait_exit());
  // pwd -P resolves symbolic links, so it is compared with the canonical path, while HOME is
  // compared with the path as the harness gives it.
  std::string dir = std::filesystem::canonical(s.dir().path()).string();
  std::string home = s.dir().path().string();
  const std::vector<std::string> expected = {dir, home, "xterm-256color", "C.UTF-8", "/bin/true",
                                             "1", "4"};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(s.row_is(static_cast<int>(i) + 1, expected[i]));
  }
}

TEST(Harness, ResizeReachesTheProgram) {
  TerminalSession s;
  s.set_size(20, 60);
  // The shell runs a trap only once its foreground command ends, so the short sleeps keep the
  // answer to WINCH prompt. ESC [H puts the new size over the old one in row 1.
  shell(s, "trap 'printf \"\\033[H$(stty size)\"' WINCH; stty size; while :; do sleep 0.05; done");
  ASSERT_TRUE(s.wait_for_text(1, "20 60", 1));
  s.resize(25, 80);
  ASSERT_TRUE(s.wait_for_text(1, "25 80", 1));
  EXPECT_EQ(s.rows(), 25);
  EXPECT_EQ(s.row_text(1).size(), 80u);
}

TEST(Harness, ReportsExitCodesAndSignals) {
  {
    TerminalSession s;
    shell(s, "exit 3");
    EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(3));
  }
  {
    TerminalSession s;
    // exec makes sleep take over the shell's pid, so the signal hits it directly and no child of
    // the shell is left behind.
    shell(s, "printf ready; exec sleep 30");
    ASSERT_TRUE(s.wait_for_text(1, "ready"));
    s.kill(SIGTERM);
    EXPECT_EQ(s.wait_exit(), ExitStatus::killed_by(SIGTERM));
  }
}

TEST(Harness, KeepsThePtySettingsTheProgramLeft) {
  TerminalSession s;
  shell(s, "stty raw -echo; printf done");
  ASSERT_TRUE(s.wait_exit());
  auto after = s.terminal_settings();
  ASSERT_TRUE(after);
  EXPECT_TRUE(s.initial_settings().c_lflag & ECHO);
  EXPECT_FALSE(after->c_lflag & ECHO);
  EXPECT_FALSE(same_terminal_settings(s.initial_settings(), *after));
}

// Counterpart of the test before: a comparison that called any two settings different would pass
// there and fail here.
TEST(Harness, UntouchedPtySettingsCompareEqual) {
  TerminalSession s;
  shell(s, "printf done");
  ASSERT_TRUE(s.wait_exit());
  auto after = s.terminal_settings();
  ASSERT_TRUE(after);
  EXPECT_TRUE(same_terminal_settings(s.initial_settings(), *after));
}

TEST(Harness, AWaitThatIsNotMetFailsInsteadOfHanging) {
  TerminalSession s;
  // The child outlives both short limits below, so each wait must end by its own timeout and not
  // because the program exited.
  shell(s, "printf something; exec sleep 30");
  ASSERT_TRUE(s.wait_for_text(1, "something"));
  auto result = s.wait_for_text(3, "never", 0, Millis(200));
  EXPECT_FALSE(result);
  // The wait was for row 3, yet its message must quote what row 1 holds: a failed wait shows the
  // screen.
  EXPECT_NE(std::string(result.message()).find("something"), std::string::npos);
  EXPECT_FALSE(s.wait_exit(Millis(100)));
}

TEST(Harness, TheDestructorEndsARunningChild) {
  pid_t pid;
  {
    TerminalSession s;
    shell(s, "printf up; exec sleep 1000");
    ASSERT_TRUE(s.wait_for_text(1, "up"));
    pid = s.pid();
  }
  errno = 0;
  // Signal 0 only asks whether the process exists. A killed but unreaped child would still be
  // found, so ESRCH shows that the destructor also waited for it.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(Harness, SettleWaitsForOutputToStop) {
  TerminalSession s;
  // The digits come about 50 ms apart, well under the 500 ms given to settle; returning in a gap
  // would leave row 1 short. The final sleep keeps the child running, so its exit cannot end the
  // wait.
  shell(s, "for i in 1 2 3 4 5; do printf \"$i\"; sleep 0.05; done; exec sleep 30");
  ASSERT_TRUE(s.settle(Millis(500)));
  EXPECT_TRUE(s.row_is(1, "12345"));
}

TEST(Harness, ScratchDirIsRemovedWithItsContents) {
  std::filesystem::path path;
  {
    ScratchDir dir;
    path = dir.path();
    dir.write_file("a.dat", std::string("x\0y", 3));
    EXPECT_EQ(dir.read_file("a.dat"), std::string("x\0y", 3));
    EXPECT_FALSE(dir.read_file("missing"));
    // Without write permission on the directory, an ordinary user cannot delete the file in it, so
    // removal has to deal with the permissions first. The file is written before they are taken
    // away.
    std::filesystem::create_directory(dir / "locked");
    dir.write_file("locked/f", "f");
    std::filesystem::permissions(
        dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Harness, HeadlessRunHasNoTerminalAndCapturesItsOutput) {
  ScratchDir dir;
  // cat ends only at end of input, so standard input must be closed after the given bytes. They
  // have no newline, hence "none" follows them directly in the output.
  auto result =
      run_headless(dir, "in\x01put", Environment(),
                   {"/bin/sh", "-c", "cat; tty >/dev/null || echo none; echo e >&2; exit 4"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(4));
  EXPECT_EQ(result.out, "in\x01putnone\n");
  EXPECT_EQ(result.err, "e\n");
}

TEST(Harness, HeadlessRunThatHangsIsKilled) {
  ScratchDir dir;
  auto result = run_headless(dir, "", Environment(), {"/bin/sleep", "30"}, Millis(300));
  // An empty status stands for a run that passed its limit, which is why other tests assert the
  // status before reading it.
  EXPECT_FALSE(result.status);
}

}  // namespace
}  // namespace velotrak::e2e
