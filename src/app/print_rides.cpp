#include "app/labelled_lines.h"
#include "app/ride_options.h"
#include "app/screens.h"
#include "console/text_ops.h"

namespace velotrak {

void print_rides(Session& session) {
  TextScreen& screen = session.screen;
  Keyboard& keyboard = session.keyboard;
  Printer& printer = session.printer;
  RideFile& file = session.ride_file;
  draw_header(session);
  keyboard.check_events();
  screen.print_text("", true);
  screen.print_text("This option sends the contents of ", false);
  screen.print_text(session.current_file, false);
  screen.print_text(" to your printer.", true);
  keyboard.check_events();
  screen.locate(25, 1);
  const std::string answer =
      session.line_input.input_text("Enter P to print or R to return to the main menu:");
  keyboard.check_events();
  if (answer == "P" || answer == "p") {
    file.open_file(session.current_file, OpenMode::read);
    keyboard.check_events();
    printer.print_text("---------------------- VELOTRAK ----------------------", true);
    printer.print_text("", true);
    labelled_text(printer, "Date printed:  ", keyboard.today_text());
    labelled_text(printer, "Filename:      ", session.current_file);
    printer.print_text("", true);
    printer.print_text("Velotrak contents:", true);
    printer.print_text("", true);
    keyboard.check_events();
    // One record, its strings reused ride after ride.
    RideRecord ride;
    while (!file.at_end()) {
      keyboard.check_events();
      file.read_record(ride);
      keyboard.check_events();
      labelled_text(printer, "Date:              ", ride.date);
      labelled_number(printer, "Maximum Speed:    ", ride.max_speed);
      labelled_number(printer, "Odometer Reading: ", ride.odometer);
      labelled_number(printer, "Trip Distance:    ", ride.trip_distance);
      labelled_number(printer, "Average Speed:    ", ride.average_speed);
      labelled_number(printer, "Total Time:       ", ride.total_time);
      labelled_text(printer, "Comments:          ", ride.comments);
      printer.print_text("", true);
      keyboard.check_events();
    }
    printer.print_text(char_of(12), true);
    keyboard.check_events();
    file.close_file();
  }
  keyboard.check_events();
  screen.clear_screen(ClearMode::WindowOnly);
}

}  // namespace velotrak
