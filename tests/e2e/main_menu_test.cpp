// The title screen, the header band, the menu, the help screen and the
// command shell option, seen through a real terminal.

#include <termios.h>

#include "app/screen_rows.h"
#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

bool title_shown(const TerminalSession& s) {
  return s.text(11, 35, 8) == "Velotrak" && s.text(13, 34, 11) == "Version 1.0";
}

TEST_F(VelotrakTest, TitleScreenShowsNameAndVersionAlone) {
  // The title's frame writes only rows 11 and 13, on a cleared screen.
  start_at_title();
  for (const auto& [row, text] : screens::title_rows()) EXPECT_TRUE(s.row_is(row, text));
  EXPECT_EQ(s.cell(11, 35).fg, 7);
  EXPECT_EQ(s.cell(13, 34).fg, 7);
  EXPECT_TRUE(s.alt_screen());
  EXPECT_FALSE(s.cursor_visible());
}

TEST_F(VelotrakTest, KeyOnTitleScreenIsTheFirstMenuChoice) {
  start_at_title();
  s.send("h");
  ASSERT_TRUE(s.wait_for_text(24, "Press any key to continue...", 1));
}

// A key typed before the title screen appears is type-ahead: the title
// stays (it stands its full ten seconds, as the main program's unit tests
// show on a fake clock), and the key is the first menu choice once a key
// pressed on the title ends it: here Alt+Esc, which leaves no key itself.
TEST_F(VelotrakTest, KeyTypedBeforeTheTitleDoesNotEndIt) {
  s.set_typed_ahead("h");  // before the program has even started
  s.start();
  ASSERT_TRUE(s.wait_until([&] { return title_shown(s); }, kDefaultTimeout, "the title"));
  ASSERT_TRUE(s.settle());  // for what must not happen: the title ending at once
  EXPECT_TRUE(title_shown(s)) << "the title must wait, not end at the key typed before it\n"
                              << s.dump();
  send_alt_esc(s, false);
  ASSERT_TRUE(s.wait_for([&] { return help_shown(s); }))
      << "the key typed before the title is the first menu choice\n"
      << s.dump();
}

TEST_F(VelotrakTest, QuitOnTitleScreenEndsTheProgram) {
  start_at_title();
  s.send("Q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
}

TEST_F(VelotrakTest, HeaderBandAndMenuAsDrawn) {
  std::string before = today_utc();
  start_at_menu();
  std::string after = today_utc();
  EXPECT_TRUE(header_shown(s));
  std::string date = s.text(3, 70, 10);
  EXPECT_TRUE(date == before || date == after) << "date shown: " << date << "\n" << s.dump();
  EXPECT_TRUE(menu_shown(s));

  struct Colour {
    int row, col, fg;
  };
  // clang-format off
  const Colour colours[] = {
      {8, 15, 7},   {8, 31, 7},                        // SELECT an option:
      {10, 20, 14}, {10, 21, 7},                       // A
      {11, 20, 5},  {11, 21, 7},                       // V
      {12, 20, 2},  {12, 21, 7},                       // P
      {13, 20, 11}, {13, 21, 7},                       // S
      {14, 20, 10}, {14, 21, 7},                       // C
      {15, 20, 7},  {15, 23, 7}, {15, 24, 13}, {15, 26, 7},  // COUNT
      {16, 20, 12}, {16, 21, 7},                       // E
      {17, 20, 3},  {17, 21, 7},                       // H
      {19, 20, 4},  {19, 21, 7},                       // Q
      {22, 1, 7},   {25, 1, 7},  {25, 31, 7},
  };
  // clang-format on
  for (const Colour& c : colours) {
    Cell cell = s.cell(c.row, c.col);
    EXPECT_EQ(cell.fg, c.fg) << "cell " << c.row << "," << c.col << " \"" << cell.glyph << "\"";
    EXPECT_FALSE(cell.blink) << "cell " << c.row << "," << c.col;
  }
  EXPECT_FALSE(s.cursor_visible());
  EXPECT_TRUE(s.alt_screen());
}

class HelpKey : public VelotrakTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HelpKey, HelpScreenThenAnyKeyBackToTheMenu) {
  start_at_menu();
  s.send(GetParam());
  ASSERT_TRUE(s.wait_for([&] { return help_shown(s); }));
  EXPECT_TRUE(header_shown(s));
  EXPECT_FALSE(s.cursor_visible());

  s.send(" ");
  ASSERT_TRUE(wait_for_menu());
  EXPECT_TRUE(header_shown(s));
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

INSTANTIATE_TEST_SUITE_P(EitherCase, HelpKey, ::testing::Values("H", "h"));

TEST_F(VelotrakTest, FunctionKeyEndsTheHelpPause) {
  start_at_menu();
  s.send("H");
  ASSERT_TRUE(s.wait_for_text(24, "Press any key to continue...", 1));
  s.send(Key::F1);
  ASSERT_TRUE(wait_for_menu());
}

// NO_COLOR: no colour sequences, and every cell in a colour other than 7 is
// bold, so the highlighted letters and the header still stand out.
TEST_F(VelotrakTest, WithoutColoursTheHighlightedCellsAreBold) {
  s.set_env("NO_COLOR", "1");
  start_at_menu();
  struct Expect {
    int row, col;
    bool bold;
  };
  // clang-format off
  const Expect cells[] = {
      {1, 37, true},  {3, 1, true},   {3, 16, true},  {4, 1, true},   // header: 2 and 15
      {10, 20, true}, {10, 21, false}, {15, 20, false}, {15, 24, true}, {15, 26, false},
      {19, 20, true}, {19, 21, false}, {22, 1, false}, {25, 1, false},
  };
  // clang-format on
  for (const Expect& e : cells) {
    const Cell cell = s.cell(e.row, e.col);
    EXPECT_EQ(cell.bold, e.bold) << "cell " << e.row << "," << e.col << " \"" << cell.glyph << "\"";
    EXPECT_TRUE(cell.fg_default) << "cell " << e.row << "," << e.col << " has a colour";
  }
}

// Alt+Esc (ESC ESC within the ESC timeout) is a key the keyboard table does
// not list: it does not end a pause, in one read or in two. A lone Esc
// still does.
class AltEscAtPause : public VelotrakTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AltEscAtPause, LeavesThePauseStanding) {
  start_at_menu();
  s.send("H");
  ASSERT_TRUE(s.wait_for([&] { return help_shown(s); }));
  send_alt_esc(s, GetParam());
  // Nothing happens: the pause still stands.
  ASSERT_TRUE(s.settle());
  EXPECT_TRUE(help_shown(s));
  s.send(Key::Esc);
  ASSERT_TRUE(wait_for_menu());
}

INSTANTIATE_TEST_SUITE_P(Reads, AltEscAtPause, ::testing::Values(false, true),
                         [](const auto& case_info) {
                           return case_info.param ? "TwoReads" : "OneRead";
                         });

// Keys that are no option: the menu stands as before, and nothing of a key
// sequence leaks out as further choices (ESC O P read as bytes would be P).
struct NoOption {
  const char* name;
  std::string bytes;
};

void PrintTo(const NoOption& key, std::ostream* os) { *os << key.name; }

class NoOptionKey : public VelotrakTest, public ::testing::WithParamInterface<NoOption> {};

TEST_P(NoOptionKey, OnlyRedrawsTheMenu) {
  start_at_menu();
  s.send(GetParam().bytes);
  // Nothing happens but the menu drawn again.
  ASSERT_TRUE(s.settle());
  EXPECT_TRUE(header_shown(s));
  EXPECT_TRUE(menu_shown(s));
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NoOptionKey,
    ::testing::Values(NoOption{"Digit", "1"}, NoOption{"Space", " "}, NoOption{"Enter", "\r"},
                      NoOption{"Esc", key_bytes(Key::Esc)}, NoOption{"F1", key_bytes(Key::F1)},
                      NoOption{"F5", key_bytes(Key::F5)}, NoOption{"Up", key_bytes(Key::Up)},
                      NoOption{"Delete", key_bytes(Key::Del)},
                      NoOption{"ShiftTab", key_bytes(Key::ShiftTab)}, NoOption{"CtrlS", "\x13"},
                      NoOption{"CtrlZ", "\x1a"}, NoOption{"CtrlBackslash", "\x1c"}),
    [](const ::testing::TestParamInfo<NoOption>& case_info) {
      return std::string(case_info.param.name);
    });

// The command shell runs on the normal screen in the terminal's own mode;
// exit brings the program back with its header and menu.
struct ShellSetup {
  const char* name;
  const char* comspec;  // nullptr: not set
  const char* shell;    // nullptr: not set
};

void PrintTo(const ShellSetup& setup, std::ostream* os) { *os << setup.name; }

class CommandShell : public VelotrakTest, public ::testing::WithParamInterface<ShellSetup> {};

TEST_P(CommandShell, RunsOnTheNormalScreenAndExitReturns) {
  if (GetParam().comspec) {
    s.set_env("COMSPEC", GetParam().comspec);
  } else {
    s.unset_env("COMSPEC");
  }
  if (GetParam().shell) {
    s.set_env("SHELL", GetParam().shell);
  } else {
    s.unset_env("SHELL");
  }
  s.set_env("PS1", "velo-sh$ ");
  start_at_menu();
  s.send("e");
  ASSERT_TRUE(s.wait_until(
      [&] {
        return !s.alt_screen() && s.row_text(s.cursor_row()).find("velo-sh$ ") != std::string::npos;
      },
      kDefaultTimeout, "the shell's prompt on the normal screen"));
  // The program's screen was cleared before the shell started.
  EXPECT_TRUE(left_alternate_screen_blank(s));
  EXPECT_TRUE(s.cursor_visible());
  auto during = s.terminal_settings();
  ASSERT_TRUE(during);
  EXPECT_TRUE(same_terminal_settings(s.initial_settings(), *during));

  s.send("echo marker-$((6*7))\r");
  ASSERT_TRUE(s.wait_until(
      [&] {
        for (int row = 1; row <= 25; ++row) {
          if (s.row_text(row).rfind("marker-42", 0) == 0) return true;
        }
        return false;
      },
      kDefaultTimeout, "the shell's output"));

  s.send("exit\r");
  ASSERT_TRUE(wait_for_menu());
  EXPECT_TRUE(s.alt_screen());
  EXPECT_TRUE(header_shown(s));
  EXPECT_FALSE(s.cursor_visible());
  auto after = s.terminal_settings();
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->c_lflag & (ECHO | ICANON)) << "raw mode again after the shell";

  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

INSTANTIATE_TEST_SUITE_P(Interpreter, CommandShell,
                         ::testing::Values(ShellSetup{"Comspec", "/bin/sh", "/bin/false"},
                                           ShellSetup{"ShellWithoutComspec", nullptr, "/bin/sh"},
                                           ShellSetup{"NeitherSet", nullptr, nullptr}),
                         [](const ::testing::TestParamInfo<ShellSetup>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
}  // namespace velotrak::e2e
