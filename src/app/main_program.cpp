#include <string>

#include "app/ride_options.h"
#include "app/screens.h"
#include "base/requests.h"
#include "console/text_ops.h"
#include "base/fatal_error.h"
#include "velotrak_version.h"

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
  check_events();
  session.screen.clear_screen(ClearMode::WindowAndBottomRow);
  check_events();
  session.interpreter.run_shell("");
  check_events();
  draw_header(session);
}

}  // namespace

void show_splash(Session& session) {
  TextScreen& screen = session.screen;
  Keyboard& keyboard = session.keyboard;
  check_events();
  screen.clear_screen(ClearMode::WindowAndBottomRow);
  check_events();
  screen.locate(11, 35);
  screen.print_text("Velotrak", true);
  check_events();
  screen.locate(13, 34);
  screen.print_text("Version " VELOTRAK_VERSION, true);
  check_events();
  keyboard.sleep_or_key(10);
}

std::string show_menu(Session& session) {
  TextScreen& screen = session.screen;
  Keyboard& keyboard = session.keyboard;
  check_events();
  screen.set_text_window();
  check_events();
  screen.locate(25, 1);
  screen.print_text("Press the highlighted letter...", false);
  check_events();
  screen.set_text_window(5, 23);
  screen.clear_screen(ClearMode::WindowOnly);
  check_events();
  screen.locate(8, 15);
  screen.print_text("SELECT an option:", true);
  check_events();
  option_line(screen, 10, 14, "A", "DD a ride");
  option_line(screen, 11, 5, "V", "IEW past rides.");
  option_line(screen, 12, 2, "P", "RINT all rides to printer");
  option_line(screen, 13, 11, "S", "EARCH for a specific ride(s)");
  option_line(screen, 14, 10, "C", "HANGE velotrak filename");
  check_events();
  // Row 15: "COUN" in the current colour, then the highlighted "T ".
  screen.locate(15, 20);
  screen.print_text("COUN", false);
  screen.set_color(13);
  screen.print_text("T ", false);
  screen.set_color(7);
  screen.print_text("number of rides entered so far", true);
  check_events();
  option_line(screen, 16, 12, "E", "XIT temporarily to DOS (type 'exit' to return)");
  option_line(screen, 17, 3, "H", "elp");
  option_line(screen, 19, 4, "Q", "UIT Velotrak program");
  check_events();
  screen.print_text("", true);
  screen.print_text("", true);
  screen.print_text("Choice?:", true);
  check_events();
  std::string key = keyboard.read_key();
  check_events();
  screen.clear_screen(ClearMode::WindowOnly);
  screen.set_text_window();
  return key;
}

void main_program(Session& session) {
  session.current_file = "RideInfo.dat";
  show_splash(session);
  // Creates the data file empty when it is missing; an existing one is
  // left as it is.
  check_events();
  session.ride_file.open_file(session.current_file, OpenMode::append);
  session.ride_file.close_file();
  check_events();
  draw_header(session);
  std::string choice;
  do {
    check_events();
    choice = to_upper(show_menu(session));
    check_events();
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
    check_events();
  } while (choice != "Q");
  session.screen.set_text_window();
  session.screen.clear_screen(ClearMode::WindowAndBottomRow);
  end_program();
}

}  // namespace velotrak
