#pragma once

// What the velotrak screens look like, and the steps most end-to-end tests
// start with.

#include <string>
#include <utility>
#include <vector>

#include "harness/terminal_session.h"

namespace velotrak::e2e {

// Today's date as the header shows it (MM-DD-YYYY), in UTC: the sessions
// below run the program with TZ=UTC.
std::string today_utc();

// The header band, rows 1 to 4, for the given current file. The date is
// checked separately (it may change at midnight while a test runs).
::testing::AssertionResult header_shown(const TerminalSession& s,
                                        const std::string& current_file = "RideInfo.dat");

// The whole screen as a person reads it: every row without its trailing
// blanks, a line each. The header's date (row 3, columns 70 to 79) stands
// as MM-DD-YYYY, so that a screen reads the same on any day.
std::string screen_text(const TerminalSession& s);

// The whole screen is the expected file e2e/expected/NAME.screen (from
// tests/), compared whole; VELOTRAK_RENEW=1 renews the file.
::testing::AssertionResult screen_is(const TerminalSession& s, const std::string& name);

// Rows 5 to 25 of the main menu while it waits for a key.
const std::vector<std::pair<int, std::string>>& menu_rows();
::testing::AssertionResult menu_shown(const TerminalSession& s);

// Rows 5 to 25 of the help screen while it waits for a key.
const std::vector<std::pair<int, std::string>>& help_rows();
::testing::AssertionResult help_shown(const TerminalSession& s);

// The alternate screen stood empty when the program left it last (after
// Q, and before the command shell starts).
::testing::AssertionResult left_alternate_screen_blank(const TerminalSession& s);

// The text of the fatal error report that ends on the row above row, joined
// across rows where it passed column 80 and without trailing blanks.
std::string report_text_above(const TerminalSession& s, int row);

// The row that begins with text, searched from the bottom; 0 when none.
int row_starting_with(const TerminalSession& s, const std::string& text);

// The prompt that ends a run after a break or a fatal error report.
extern const char kClosingPrompt[];

// Waits until the closing prompt stands on the normal screen and waits for
// its key, and returns its row; 0, with a failure, when it never came.
int wait_for_closing_prompt(TerminalSession& s);

// The message of the fatal error report above the closing prompt on row
// `prompt` (the report, an empty row, the prompt): "File not found" of
// "File not found in line No line number in module VELODATA at address
// 1F2A:03C4". Empty when no such report stands there.
std::string report_message_above(const TerminalSession& s, int prompt);

// Waits for the closing prompt and returns the report's message above it.
std::string wait_for_report_message(TerminalSession& s);

// The terminal as the run found it: the normal screen, the cursor shown and
// the pty's termios as before the start.
::testing::AssertionResult terminal_given_back(TerminalSession& s);

// Types Alt+Esc: ESC ESC well within the ESC timeout, in one write or in two
// (which the program then reads apart).
void send_alt_esc(TerminalSession& s, bool in_two_writes);

// The screen text of stored bytes: each byte's code page 437 glyph.
std::string glyphs(const std::string& bytes);

// Every escape sequence in the output is one the program writes itself: CSI
// with decimal parameters ending in H, m, A to D or J (cursor, colour,
// erase), the private modes 25, 1049 and 7 set or reset, and the cursor
// shape (CSI digit SP q). Besides them only CR, LF, BS and BEL, and UTF-8
// text without C1 code points: nothing typed or stored acts on the terminal.
::testing::AssertionResult only_own_sequences(const std::string& output);

// A session of velotrak in its own directory with TZ=UTC; the fixture also
// checks after every test that no raw control byte reached the terminal.
class VelotrakTest : public ::testing::Test {
 protected:
  VelotrakTest();
  void TearDown() override;

  // Starts and waits for the title screen.
  void start_at_title();
  // Starts, passes the title screen with a key that is no option and waits
  // until the menu stands.
  void start_at_menu();
  // Waits until the menu stands complete: the header, rows 5 to 25 and the
  // cursor hidden.
  ::testing::AssertionResult wait_for_menu();

  TerminalSession s;
};

}  // namespace velotrak::e2e
