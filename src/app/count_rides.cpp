#include <cstdint>

#include "app/ride_options.h"
#include "app/screens.h"
#include "base/requests.h"

namespace velotrak {

void count_rides(Session& session) {
  TextScreen& screen = session.screen;
  RideFile& file = session.ride_file;
  // A break request is honoured before every step, as everywhere else.
  const auto print = [&](const std::string& text, bool end_line) {
    check_events();
    screen.print_text(text, end_line);
  };

  draw_header(session);
  print("The number of records recorded in the specified file", true);
  print("will be counted.  If no filename is given, RideInfo.dat", true);
  print("will be assumed.", true);
  print("", true);
  print("", true);
  check_events();
  session.current_file = session.line_input.input_text("Enter the name of the file:");
  check_events();
  normalise_file_name(session.current_file);
  // The name typed is the current file from here on, even when the open
  // fails and ends the program.
  check_events();
  file.open_file(session.current_file, OpenMode::read);
  check_events();
  screen.clear_screen(ClearMode::WindowOnly);

  // Counted in a whole number: a Single stops growing at 16,777,216, so
  // adding 1 to a Single counter would stop counting there. The lines are
  // counted without being built (their content is not used); the reading
  // acts on a break or an end request once per block.
  check_events();
  const std::uint64_t ride_count = file.count_lines();
  check_events();
  file.close_file();

  print("There are ", false);
  check_events();
  screen.print_number(static_cast<Single>(ride_count), false);
  print(" rides recorded in ", false);
  print(session.current_file, false);
  print(".", true);
  print("", true);
  print("", true);
  print("Press any key to continue...", true);
  wait_for_key(session);
  check_events();
  screen.clear_screen(ClearMode::WindowOnly);
}

}  // namespace velotrak
