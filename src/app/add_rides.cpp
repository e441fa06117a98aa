/*
 * Prompts for rides and appends each to the session's current file, opening and closing it around
 * every ride, until END is typed as the date.
 */
#include "app/ride_options.h"
#include "app/screens.h"
#include "console/text_ops.h"
#include "data/ride_format.h"

namespace velotrak {

void add_rides(Session& session) {
  TextScreen& screen = session.screen;
  LineInput& input = session.line_input;
  draw_header(session);
  std::string date;
  do {
    screen.locate(25, 1);
    screen.print_text("Enter ride information.  Type END for date to quit...", true);
    screen.locate(5, 1);
    screen.print_text("", true);
    screen.print_text("Enter new ride information (without commas)", true);
    screen.print_text("", true);
    date = input.input_text("Date of Ride:");
    // Compared in upper case, so "end" quits too, while the ride keeps the date as typed.
    if (to_upper(date) != "END") {
      RideRecord ride;
      ride.date = date;
      session.ride_file.open_file(session.current_file, OpenMode::append);
      // A file that cannot take the ride is refused before it is typed.
      session.ride_file.expect_appendable();
      ride.max_speed = input.input_number("Maximum Speed:");
      ride.odometer = input.input_number("Odometer Reading:");
      ride.trip_distance = input.input_number("Trip Distance:");
      ride.average_speed = input.input_number("Average Speed:");
      ride.total_time = input.input_number("Time:");
      // The bar shows how long a comment may be.
      screen.locate(15, 11);
      screen.print_text(repeat_char(kLongestComment, char_of(178)), true);
      // Back to column 1 for the prompt, whose nine characters stop short of the bar at column 11.
      screen.locate(15, 1);
      ride.comments = input.input_text("Comments:");
      // The bar only shows the limit, so a longer answer is cut here before it is written.
      ride.comments = left_part(ride.comments, kLongestComment);
      session.ride_file.write_record(ride);
      session.ride_file.close_file();
    }
    // Also runs after END, so the window is cleared on return.
    screen.clear_screen(ClearMode::WindowOnly);
  } while (to_upper(date) != "END");
}

}  // namespace velotrak
