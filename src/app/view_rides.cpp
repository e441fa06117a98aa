#include "app/ride_options.h"
#include "app/screens.h"

namespace velotrak {

namespace {

// A label and a number in its display form, then the line end.
void number_line(TextScreen& screen, const char* label, Single value) {
  screen.print_text(label, false);
  screen.print_number(value, true);
}

void text_line(TextScreen& screen, const char* label, const std::string& text) {
  screen.print_text(label, false);
  screen.print_text(text, true);
}

}  // namespace

void view_rides(Session& session) {
  TextScreen& screen = session.screen;
  Keyboard& keyboard = session.keyboard;
  RideFile& file = session.ride_file;
  draw_header(session);
  keyboard.check_events();
  file.open_file(session.current_file, OpenMode::read);
  Single record_number = 0;
  keyboard.check_events();
  while (!file.at_end()) {
    keyboard.check_events();
    const RideRecord ride = file.read_record();
    record_number = record_number + 1;
    keyboard.check_events();
    screen.print_text("", true);
    screen.print_text("Record #", false);
    screen.print_number(record_number, true);
    screen.print_text("", true);
    text_line(screen, "Date:               ", ride.date);
    number_line(screen, "Maximum Speed:     ", ride.max_speed);
    number_line(screen, "Odometer Reading:  ", ride.odometer);
    number_line(screen, "Trip Distance:     ", ride.trip_distance);
    number_line(screen, "Average Speed:     ", ride.average_speed);
    number_line(screen, "Total Time:        ", ride.total_time);
    text_line(screen, "Comments:           ", ride.comments);
    screen.print_text("", true);
    screen.print_text("", true);
    screen.print_text("Press any key to continue...", true);
    wait_for_key(session);
    keyboard.check_events();
    screen.clear_screen(ClearMode::WindowOnly);
    keyboard.check_events();
  }
  file.close_file();
  keyboard.check_events();
  screen.locate(12, 1);
  screen.set_color(20);
  screen.print_text("*** There are no more entries ***", true);
  screen.set_color(7);
  keyboard.check_events();
  screen.locate(25, 1);
  screen.print_text("Press any key to continue...", true);
  wait_for_key(session);
  keyboard.check_events();
  screen.clear_screen(ClearMode::WindowOnly);
}

}  // namespace velotrak
