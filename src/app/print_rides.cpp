#include "app/ride_options.h"
#include "app/screens.h"
#include "console/text_ops.h"

namespace velotrak {

namespace {

void number_line(Printer& printer, const char* label, Single value) {
  printer.print_text(label, false);
  printer.print_number(value, true);
}

void text_line(Printer& printer, const char* label, const std::string& text) {
  printer.print_text(label, false);
  printer.print_text(text, true);
}

}  // namespace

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
    text_line(printer, "Date printed:  ", keyboard.today_text());
    text_line(printer, "Filename:      ", session.current_file);
    printer.print_text("", true);
    printer.print_text("Velotrak contents:", true);
    printer.print_text("", true);
    keyboard.check_events();
    while (!file.at_end()) {
      keyboard.check_events();
      const RideRecord ride = file.read_record();
      keyboard.check_events();
      text_line(printer, "Date:              ", ride.date);
      number_line(printer, "Maximum Speed:    ", ride.max_speed);
      number_line(printer, "Odometer Reading: ", ride.odometer);
      number_line(printer, "Trip Distance:    ", ride.trip_distance);
      number_line(printer, "Average Speed:    ", ride.average_speed);
      number_line(printer, "Total Time:       ", ride.total_time);
      text_line(printer, "Comments:          ", ride.comments);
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
