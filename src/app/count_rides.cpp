#include <cstdint>

#include "app/ride_options.h"
#include "app/screens.h"

namespace velotrak {

void count_rides(Session& session) {
  TextScreen& screen = session.screen;
  RideFile& file = session.ride_file;
  draw_header(session);
  screen.print_text("The number of records recorded in the specified file", true);
  screen.print_text("will be counted.  If no filename is given, RideInfo.dat", true);
  screen.print_text("will be assumed.", true);
  screen.print_text("", true);
  screen.print_text("", true);
  session.current_file = session.line_input.input_text("Enter the name of the file:");
  normalise_file_name(session.current_file);
  // The name typed is the current file from here on, even when the open
  // fails and ends the program.
  file.open_file(session.current_file, OpenMode::read);
  screen.clear_screen(ClearMode::WindowOnly);

  // Counted in a whole number: a Single stops growing at 16,777,216, so
  // adding 1 to a Single counter would stop counting there. The lines are
  // counted without being built (their content is not used); the reading
  // acts on a break or an end request once per block.
  const std::uint64_t ride_count = file.count_lines();
  file.close_file();

  screen.print_text("There are ", false);
  screen.print_number(static_cast<Single>(ride_count), false);
  screen.print_text(" rides recorded in ", false);
  screen.print_text(session.current_file, false);
  screen.print_text(".", true);
  screen.print_text("", true);
  screen.print_text("", true);
  screen.print_text("Press any key to continue...", true);
  wait_for_key(session);
  screen.clear_screen(ClearMode::WindowOnly);
}

}  // namespace velotrak
