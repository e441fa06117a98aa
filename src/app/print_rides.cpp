#include "app/ride_block.h"
#include "app/ride_options.h"
#include "app/screens.h"
#include "base/requests.h"
#include "console/text_ops.h"
#include "console/today_text.h"

namespace velotrak {

void print_rides(Session& session) {
  TextScreen& screen = session.screen;
  Printer& printer = session.printer;
  RideFile& file = session.ride_file;
  draw_header(session);
  screen.print_text("", true);
  screen.print_text("This option sends the contents of ", false);
  screen.print_text(session.current_file, false);
  screen.print_text(" to your printer.", true);
  screen.locate(25, 1);
  const std::string answer =
      session.line_input.input_text("Enter P to print or R to return to the main menu:");
  if (answer == "P" || answer == "p") {
    file.open_file(session.current_file, OpenMode::read);
    printer.print_text("---------------------- VELOTRAK ----------------------", true);
    printer.print_text("", true);
    printer.print_text("Date printed:  ", false);
    printer.print_text(today_text(session.clock), true);
    printer.print_text("Filename:      ", false);
    printer.print_text(session.current_file, true);
    printer.print_text("", true);
    printer.print_text("Velotrak contents:", true);
    printer.print_text("", true);
    // One record, its strings reused ride after ride.
    RideRecord ride;
    while (!file.at_end()) {
      // The printout is the longest step without a wait for the user: a
      // request is acted on ride by ride, whatever the file and the printer
      // check on their own.
      end_if_requested();
      file.read_record(ride);
      print_ride_lines(printer, ride, RideBlock::print);
      printer.print_text("", true);
    }
    printer.print_text(char_of(12), true);
    // The form feed line ends the printout: a spooler prints it now.
    printer.end_printout();
    file.close_file();
  }
  screen.clear_screen(ClearMode::WindowOnly);
}

}  // namespace velotrak
