#include <cstdint>

#include "app/ride_options.h"
#include "app/screens.h"

namespace velotrak {

void count_rides(Session& session) {
  TextScreen& screen = session.screen;
  Keyboard& keyboard = session.keyboard;
  RideFile& file = session.ride_file;
  draw_header(session);
  keyboard.check_events();
  screen.print_text("The number of records recorded in the specified file", true);
  screen.print_text("will be counted.  If no filename is given, RideInfo.dat", true);
  screen.print_text("will be assumed.", true);
  screen.print_text("", true);
  screen.print_text("", true);
  keyboard.check_events();
  session.current_file = session.line_input.input_text("Enter the name of the file:");
  keyboard.check_events();
  normalise_file_name(session.current_file);
  keyboard.check_events();
  file.open_file(session.current_file, OpenMode::read);
  keyboard.check_events();
  screen.clear_screen(ClearMode::WindowOnly);
  // Counted in a whole number: a Single stops growing at 16,777,216.
  std::uint64_t ride_count = 0;
  keyboard.check_events();
  while (!file.at_end()) {
    keyboard.check_events();
    file.read_line();
    ++ride_count;
  }
  keyboard.check_events();
  file.close_file();
  keyboard.check_events();
  screen.print_text("There are ", false);
  screen.print_number(static_cast<Single>(ride_count), false);
  screen.print_text(" rides recorded in ", false);
  screen.print_text(session.current_file, false);
  screen.print_text(".", true);
  screen.print_text("", true);
  screen.print_text("", true);
  screen.print_text("Press any key to continue...", true);
  wait_for_key(session);
  keyboard.check_events();
  screen.clear_screen(ClearMode::WindowOnly);
}

}  // namespace velotrak
