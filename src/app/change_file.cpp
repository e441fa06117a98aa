#include "app/ride_options.h"
#include "app/screen_listing_window.h"
#include "app/screens.h"
#include "console/text_ops.h"
#include "devices/directory_listing.h"

namespace velotrak {

void normalise_file_name(std::string& name) {
  if (name.empty()) {
    name = "Rideinfo.dat";
  } else {
    // Not checked again for emptiness: a quoted entry of blanks becomes the
    // empty name, which the open then reports.
    name = trim_left(trim_right(to_upper(name)));
  }
}

void change_file(Session& session) {
  TextScreen& screen = session.screen;
  const auto line = [&](const char* text, bool end_line = true) {
    screen.print_text(text, end_line);
  };

  draw_header(session);
  line("");
  line("Use this option to create a new Bike database file or open ", false);
  line("an existing one.");
  line("");
  line("The current directory contains the following files:");
  line("");
  ScreenListingWindow window(screen);
  list_files(window, "*.*", session.directory);
  line("");
  line("What Bike data file would you like to work with?");
  line("(Press enter for default database file Rideinfo.dat)");
  line("");
  // No question mark: the typed name follows the colon directly.
  session.current_file = session.line_input.input_text("Filename:", false);
  normalise_file_name(session.current_file);
  // Opened for appending and closed at once: an existing file stays as it
  // is, a missing one is created empty.
  session.ride_file.open_file(session.current_file, OpenMode::append);
  session.ride_file.close_file();
  screen.clear_screen(ClearMode::WindowOnly);
}

}  // namespace velotrak
