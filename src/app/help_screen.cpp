/*
 * Prints a fixed table of the menu letters below the header, then waits for a key and clears the
 * work area. Nothing links the table to the menu, so a change to a menu option has to be made here
 * too.
 */
#include "app/screens.h"

namespace velotrak {

namespace {

constexpr const char* kHelpLines[] = {
    "          'A' to add ride information.",
    "          'V' to view all of the rides in the selected file.",
    "          'P' to print all of the rides in a selected file.",
    "          'S' search a file by 1 of 6 catagories.",
    "          'C' to change the file name of the file you are working",
    "              with or to create a new file name (i.e. Bike.91 for all",
    "              rides in 1991).",
    "          'T' to count the number of rides in a file.",
    "          'E' to shell to DOS (type EXIT to return to the log).",
    "          'H' gets this screen.",
    "          'Q' to quit.",
};

}  // namespace

void show_help(Session& session) {
  TextScreen& screen = session.screen;
  screen.clear_screen(ClearMode::WindowAndBottomRow);
  draw_header(session);
  screen.print_text("", true);
  screen.print_text("", true);
  screen.print_text("All catagory selection are made by pressing the highlighted letter.", true);
  screen.print_text("", true);
  // The header leaves the cursor on row 5, so the 11 table lines fill rows 9 to 19, clear of the
  // hint's row 25.
  for (const char* line : kHelpLines) {
    screen.print_text(line, true);
  }
  hint_wait_and_clear(session, "Press any key to continue...");
}

}  // namespace velotrak
