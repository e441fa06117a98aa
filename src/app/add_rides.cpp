#include "app/ride_options.h"
#include "app/screens.h"
#include "base/requests.h"
#include "console/text_ops.h"

namespace velotrak {

void add_rides(Session& session) {
  TextScreen& screen = session.screen;
  LineInput& input = session.line_input;
  draw_header(session);
  std::string date;
  do {
    check_events();
    screen.locate(25, 1);
    screen.print_text("Enter ride information.  Type END for date to quit...", true);
    check_events();
    screen.locate(5, 1);
    screen.print_text("", true);
    screen.print_text("Enter new ride information (without commas)", true);
    screen.print_text("", true);
    check_events();
    date = input.input_text("Date of Ride:");
    check_events();
    if (to_upper(date) != "END") {
      RideRecord ride;
      ride.date = date;
      session.ride_file.open_file(session.current_file, OpenMode::append);
      check_events();
      ride.max_speed = input.input_number("Maximum Speed:");
      check_events();
      ride.odometer = input.input_number("Odometer Reading:");
      check_events();
      ride.trip_distance = input.input_number("Trip Distance:");
      check_events();
      ride.average_speed = input.input_number("Average Speed:");
      check_events();
      ride.total_time = input.input_number("Time:");
      check_events();
      // The bar shows how long a comment may be.
      screen.locate(15, 11);
      screen.print_text(repeat_char(69, char_of(178)), true);
      check_events();
      screen.locate(15, 1);
      ride.comments = input.input_text("Comments:");
      check_events();
      ride.comments = left_part(ride.comments, 69);
      check_events();
      session.ride_file.write_record(ride);
      check_events();
      session.ride_file.close_file();
    }
    check_events();
    screen.clear_screen(ClearMode::WindowOnly);
    check_events();
  } while (to_upper(date) != "END");
}

}  // namespace velotrak
