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

// Rows 5 to 25 of the main menu while it waits for a key.
const std::vector<std::pair<int, std::string>>& menu_rows();
::testing::AssertionResult menu_shown(const TerminalSession& s);

// Rows 5 to 25 of the help screen while it waits for a key.
const std::vector<std::pair<int, std::string>>& help_rows();

// The alternate screen stood empty when the program left it last (after
// Q, and before the command shell starts).
::testing::AssertionResult left_alternate_screen_blank(const TerminalSession& s);

// The text of the fatal error report that ends on the row above row, joined
// across rows where it passed column 80 and without trailing blanks.
std::string report_text_above(const TerminalSession& s, int row);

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
  // Waits until the menu is drawn completely (and nothing more arrives).
  ::testing::AssertionResult wait_for_menu();

  TerminalSession s;
};

}  // namespace velotrak::e2e
