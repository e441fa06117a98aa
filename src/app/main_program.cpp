/*
 * Runs the program from the title screen to Q. After the default file has been set and created if
 * missing, a loop alternates between the menu, which returns one key, and the option that key
 * selects. An option runs to its end before the menu is drawn again. They all work on the one
 * session, so a file name set by one option is the name the next one uses.
 */
#include <string>

#include "app/ride_options.h"
#include "app/screens.h"
#include "console/text_ops.h"

namespace velotrak {

namespace {

// One option line of the menu: the highlighted letter, then the rest in 7.
void option_line(TextScreen& screen, int row, int colour, const char* letter, const char* rest) {
  screen.locate(row, 20);
  screen.set_color(colour);
  screen.print_text(letter, false);
  screen.set_color(7);
  screen.print_text(rest, true);
}

void run_command_shell(Session& session) {
  session.screen.clear_screen(ClearMode::WindowAndBottomRow);
  session.interpreter.run_shell("");
  // The menu clears only rows 5 to 23 and writes row 25, so the header band wiped for the shell
  // has to be put back here.
  draw_header(session);
}

}  // namespace

void show_splash(Session& session) {
  TextScreen& screen = session.screen;
  Keyboard& keyboard = session.keyboard;
  screen.clear_screen(ClearMode::WindowAndBottomRow);
  screen.locate(11, 35);
  screen.print_text("Velotrak", true);
  screen.locate(13, 34);
  screen.print_text("Version " + session.version, true);
  keyboard.sleep_or_key(10);
}

std::string show_menu(Session& session) {
  TextScreen& screen = session.screen;
  Keyboard& keyboard = session.keyboard;
  // The hint is written with the whole screen as the window and without a line end, so it does not
  // scroll, and row 25 lies outside the rows 5 to 23 cleared next.
  screen.set_text_window();
  screen.locate(25, 1);
  screen.print_text("Press the highlighted letter...", false);
  screen.set_text_window(5, 23);
  screen.clear_screen(ClearMode::WindowOnly);
  screen.locate(8, 15);
  screen.print_text("SELECT an option:", true);
  option_line(screen, 10, 14, "A", "DD a ride");
  option_line(screen, 11, 5, "V", "IEW past rides.");
  option_line(screen, 12, 2, "P", "RINT all rides to printer");
  option_line(screen, 13, 11, "S", "EARCH for a specific ride(s)");
  option_line(screen, 14, 10, "C", "HANGE velotrak filename");
  // Row 15: "COUN" in the current colour, then the highlighted "T ".
  screen.locate(15, 20);
  screen.print_text("COUN", false);
  screen.set_color(13);
  screen.print_text("T ", false);
  screen.set_color(7);
  screen.print_text("number of rides entered so far", true);
  option_line(screen, 16, 12, "E", "XIT temporarily to DOS (type 'exit' to return)");
  option_line(screen, 17, 3, "H", "elp");
  option_line(screen, 19, 4, "Q", "UIT Velotrak program");
  screen.print_text("", true);
  screen.print_text("", true);
  // Two blank lines after row 19 put this on row 22. Its line end moves to row 23, the window's
  // last, so the menu does not scroll.
  screen.print_text("Choice?:", true);
  std::string key = keyboard.read_key();
  screen.clear_screen(ClearMode::WindowOnly);
  screen.set_text_window();
  return key;
}

void main_program(Session& session) {
  session.current_file = kDefaultFileName;
  show_splash(session);
  // Creates the data file empty when it is missing; an existing one is
  // left as it is.
  session.ride_file.open_file(session.current_file, OpenMode::append);
  session.ride_file.close_file();
  draw_header(session);
  std::string choice;
  do {
    // A key that matches no branch does nothing, and the menu is drawn again.
    choice = to_upper(show_menu(session));
    if (choice == "A") {
      add_rides(session);
    } else if (choice == "V") {
      view_rides(session);
    } else if (choice == "P") {
      print_rides(session);
    } else if (choice == "S") {
      search_rides(session);
    } else if (choice == "C") {
      change_file(session);
    } else if (choice == "T") {
      count_rides(session);
    } else if (choice == "E") {
      run_command_shell(session);
    } else if (choice == "H") {
      show_help(session);
    }
  } while (choice != "Q");
  session.screen.set_text_window();
  session.screen.clear_screen(ClearMode::WindowAndBottomRow);
}

}  // namespace velotrak
