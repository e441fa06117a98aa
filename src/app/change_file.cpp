#include "app/ride_options.h"
#include "app/screens.h"
#include "console/text_ops.h"
#include "devices/directory_listing.h"

namespace velotrak {

void normalise_file_name(std::string& name) {
  if (name.empty()) {
    name = "Rideinfo.dat";
  } else {
    name = trim_left(trim_right(to_upper(name)));
  }
}

void change_file(Session& session) {
  TextScreen& screen = session.screen;
  Keyboard& keyboard = session.keyboard;
  draw_header(session);
  keyboard.check_events();
  screen.print_text("", true);
  screen.print_text("Use this option to create a new Bike database file or open ", false);
  screen.print_text("an existing one.", true);
  screen.print_text("", true);
  screen.print_text("The current directory contains the following files:", true);
  screen.print_text("", true);
  keyboard.check_events();
  list_files(screen, "*.*");
  keyboard.check_events();
  screen.print_text("", true);
  screen.print_text("What Bike data file would you like to work with?", true);
  screen.print_text("(Press enter for default database file Rideinfo.dat)", true);
  screen.print_text("", true);
  keyboard.check_events();
  session.current_file = session.line_input.input_text("Filename:", false);
  keyboard.check_events();
  normalise_file_name(session.current_file);
  keyboard.check_events();
  session.ride_file.open_file(session.current_file, OpenMode::append);
  session.ride_file.close_file();
  keyboard.check_events();
  screen.clear_screen(ClearMode::WindowOnly);
}

}  // namespace velotrak
