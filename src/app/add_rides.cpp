#include "app/ride_options.h"
#include "app/screens.h"
#include "console/text_ops.h"

namespace velotrak {

void add_rides(Session& session) {
  TextScreen& screen = session.screen;
  Keyboard& keyboard = session.keyboard;
  LineInput& input = session.line_input;
  draw_header(session);
  std::string date;
  do {
    keyboard.check_events();
    screen.locate(25, 1);
    screen.print_text("Enter ride information.  Type END for date to quit...", true);
    keyboard.check_events();
    screen.locate(5, 1);
    screen.print_text("", true);
    screen.print_text("Enter new ride information (without commas)", true);
    screen.print_text("", true);
    keyboard.check_events();
    date = input.input_text("Date of Ride:");
    keyboard.check_events();
    if (to_upper(date) != "END") {
      RideRecord ride;
      ride.date = date;
      session.ride_file.open_file(session.current_file, OpenMode::append);
      keyboard.check_events();
      ride.max_speed = input.input_number("Maximum Speed:");
      keyboard.check_events();
      ride.odometer = input.input_number("Odometer Reading:");
      keyboard.check_events();
      ride.trip_distance = input.input_number("Trip Distance:");
      keyboard.check_events();
      ride.average_speed = input.input_number("Average Speed:");
      keyboard.check_events();
      ride.total_time = input.input_number("Time:");
      keyboard.check_events();
      // The bar shows how long a comment may be.
      screen.locate(15, 11);
      screen.print_text(repeat_char(69, char_of(178)), true);
      keyboard.check_events();
      screen.locate(15, 1);
      ride.comments = input.input_text("Comments:");
      keyboard.check_events();
      ride.comments = left_part(ride.comments, 69);
      keyboard.check_events();
      session.ride_file.write_record(ride);
      keyboard.check_events();
      session.ride_file.close_file();
    }
    keyboard.check_events();
    screen.clear_screen(ClearMode::WindowOnly);
    keyboard.check_events();
  } while (to_upper(date) != "END");
}

}  // namespace velotrak
